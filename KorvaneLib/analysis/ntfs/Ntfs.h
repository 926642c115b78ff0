#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "KorvaneLib/analysis/ntfs/ReadBuffer.h"
#include "KorvaneLib/analysis/ntfs/format/BootSector.h"
#include "KorvaneLib/analysis/ntfs/format/FileParser.h"
#include "KorvaneLib/analysis/ntfs/format/RunList.h"
#include "WinKit/CriticalSection.h"

class CVolume;

// Reads the master file table straight from an initialised volume, in as few reads as its fragmentation allows.
class CNtfs final : public Ntfs::IRecordSource {
public:
    explicit CNtfs(const CVolume& volume) : volume_(volume) {}

    // Finds the MFT; nothing else works before it. False when the volume is no NTFS or its MFT is damaged; throws the
    // error of a read or a question that the drive keeps failing.
    bool LoadMft();

    uint32_t GetRecordSize() const { return geometry_.recordSize; }

    // The records that the MFT has room for. Those past the initialised ones hold whatever the disk held before.
    Ntfs::RecordNumber GetMftRecordCount() const { return recordCount_; }
    Ntfs::RecordNumber GetInitializedRecordCount() const override { return initializedRecordCount_; }

    // The bytes are as on the disk. They lie in the buffer, which grows as needed. A read that fails is tried again
    // before the error is given.
    HRESULT ReadFileRecords(Ntfs::RecordNumber first, uint32_t count, CReadBuffer& buffer, std::span<uint8_t>& records);

    // Both throw the error of a read that the drive keeps failing.
    std::vector<uint8_t> ReadFileRecord(Ntfs::RecordNumber number) override;
    std::vector<uint8_t> ReadAttributeValue(const Ntfs::SAttribute& nonResident) override;

private:
    using Runs = std::vector<Ntfs::SRun>;

    bool ReadBootSector();
    bool ReadMftRecord();
    bool LocateMft(std::span<const Ntfs::SAttribute> attributes, const Ntfs::SAttribute& data);
    HRESULT ReadMftVcn(int64_t vcn, std::span<uint8_t> clusters) const;
    enum class ETrace { No, EachRead };
    HRESULT ReadVcnsByRuns(const Runs& runs, int64_t vcn, std::span<uint8_t> clusters, ETrace trace) const;
    HRESULT ReadFileRange(int64_t offset, std::span<uint8_t> bytes) const;
    HRESULT ReadOnce(int64_t offset, std::span<uint8_t> bytes) const;
    int64_t ClustersFor(int64_t bytes) const;
    size_t InWholeClusters(size_t bytes) const;

    const CVolume& volume_;
    Ntfs::SGeometry geometry_;
    Runs mftRuns_;
    int64_t mftClusters_ = 0;
    bool mftRunsFromFileSystem_ = false;
    Ntfs::RecordNumber recordCount_ = 0;
    Ntfs::RecordNumber initializedRecordCount_ = 0;
    CReadBuffer scratch_;
    mutable CCriticalSection readLock_;  // the volume's handle has one file pointer, and batches are read on a thread
};
