#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KorvaneLib/volume/VolumeProperties.h"
#include "KorvaneLib/volume/clusters/ClusterRange.h"
#include "KorvaneLib/volume/clusters/DriveMapBlockInfo.h"
#include "KorvaneLib/volume/clusters/FragmentedClusterMap.h"
#include "KorvaneLib/volume/files/ExtentList.h"
#include "KorvaneLib/volume/files/FragmentedFileList.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Handle.h"
#include "WinKit/Signal.h"

class CBlockGeometry;
class FileCollection;
class IStatus;

// A move of file data, as it is announced when it begins.
struct SClusterMove {
    int32_t id = 0;
    std::vector<SFileFragment> sources;
    int64_t targetLcn = 0;
    int64_t clusters = 0;
};

// All that the engine knows of one local drive. Any thread may call it. Signals are raised on the thread that caused
// them, which then holds no lock of the volume's but, perhaps, the operation lock.
class CVolume {
public:
    explicit CVolume(SVolumeProperties properties);
    ~CVolume();

    Signal<int64_t, int64_t> VolumeMapChangedSignal;                              // first and last cluster
    Signal<std::shared_ptr<const FragmentedFiles>> FragmentedFilesUpdatedSignal;  // rows that were added or replaced
    Signal<> FragmentedFilesClearedSignal;
    Signal<std::shared_ptr<IStatus>> StatusChangedSignal;
    Signal<SClusterMove> MoveStartedSignal;
    Signal<int32_t> MoveFinishedSignal;  // the move's id, whether or not it succeeded
    Signal<> FragmentedFilesChangedSignal;
    Signal<FileListInfo> FileListInfoSignal;
    Signal<> PropertiesChangedSignal;
    Signal<std::wstring, int64_t> FileFragmentsChangedSignal;  // a moved file's path and its fragment count

    // Held for the whole of an analysis, a defragmentation or a verification, and taken before any other lock.
    CCriticalSection& OperationLock() { return operationLock_; }

    wchar_t GetLetter() const { return letter_; }
    bool IsSystemVolume() const;
    SVolumeProperties GetProperties() const;
    void SetProperties(const SVolumeProperties& properties);
    void SetFreeSpace(int64_t freeBytes);

    void PublishStatus(const std::shared_ptr<IStatus>& status);
    std::shared_ptr<IStatus> GetLastStatus() const;  // never empty

    // Opens the volume and reads its geometry, unless that has been done. Throws CAtlException when it can't.
    void Initialize();
    bool IsInitialized() const { return initialized_; }

    // These are known once the volume is initialised.
    HANDLE GetHandle() const { return handle_.Get(); }
    bool IsFat() const { return isFat_; }
    int64_t GetClusterCount() const { return clusterCount_; }
    int64_t GetUsedClusters() const { return usedClusters_; }
    SClusterRange GetMftZone() const;

    // Reads the used-cluster count and the MFT zone again, and wipes the marks off the fragmented-cluster map.
    HRESULT ReloadMap();

    // The fragmented-cluster map lets the drive map show fragmented files before the collection holds them.
    void CreateFragmentedClusterMap();
    void ReleaseFragmentedClusterMap();

    // For a file whose extents were just read. Does nothing unless it is fragmented and there is a map.
    void MarkIfFragmented(const ExtentList& extents);

    // For the old and the new extents of a moved file. Announces a change of the volume's map in any case.
    void RemarkFileFragments(const ExtentList& extents, EClusterMark mark);

    // Fills in the clusters and densities of the blocks, and drops those for which a tiny volume has no cluster.
    void UpdateDriveMap(std::vector<CDriveMapBlockInfo>& blocks) const;

    bool IsAnalyzed() const { return analyzed_; }
    void SetAnalyzed(bool analyzed) { analyzed_ = analyzed; }

    // Forgets the analysis to save memory. A volume that is busy with an operation is left alone (S_FALSE).
    HRESULT ResetAnalysis();

    FileCollection& GetFileCollection() const { return *collection_; }
    void ClearFileCollection();

    void UpdateFragmentedFiles(FragmentedFiles batch);
    void UpdateFileFragmentation(const std::wstring& path, int64_t fragments);
    void ClearFileList();
    FragmentedFiles GetFragmentedFiles() const { return fragmentedFiles_.GetRows(); }
    FileListInfo GetFragmentationStats() const { return fragmentedFiles_.GetTotals(); }

    // Where the analysis found the files that can't be opened while Windows runs. A path keeps its first extents.
    void SetSpecialFileFragments(const std::wstring& path, const ExtentList& extents);
    bool FindSpecialFile(const std::wstring& path, ExtentList& extents) const;
    void ClearSpecialFiles();

    // Files whose clusters the file system can't vouch for, such as two that claim the same cluster. Moving one could
    // hand another file's data to it, or free what another still holds, so no operation moves them.
    void MarkDamagedFile(const std::wstring& path);
    bool IsDamagedFile(const std::wstring& path) const;
    // Also forgets the contested clusters.
    void ClearDamagedFiles();

    // Clusters that the volume's own records hold in use while its bitmap shows them free, as a cluster that a chain
    // links to but that the table marks free. The file system would let a move put data there, over what they hold.
    void MarkContested(const SClusterRange& range);
    bool IsAnyContested(const SClusterRange& range) const;

    // The result of a call on one file. When the drive itself failed it (an I/O error, a drive that is not ready or
    // has gone), the operation leaves that file and goes on as for a file in use, but it must not end as done: the
    // first such error is kept for its end. Any thread may note one.
    void NoteFileCallResult(HRESULT result) const;
    HRESULT GetDriveFault() const { return driveFault_; }
    void ForgetDriveFault() { driveFault_ = S_OK; }

private:
    void OpenDevice();
    void ReadClusterCount();
    void ReloadMftZone();
    void CountFreeBytes();
    HRESULT ReloadUsedClusters();
    void Reset();
    bool MarkClusters(const ExtentList& extents, EClusterMark mark);
    void AnnounceMapChange() const;
    std::vector<int64_t> CountFragmentedClusters(const CBlockGeometry& geometry) const;

    const wchar_t letter_;
    std::atomic<bool> initialized_ = false;
    std::atomic<bool> analyzed_ = false;

    CCriticalSection operationLock_;
    FileHandle handle_;
    std::atomic<bool> isFat_ = false;
    std::atomic<int64_t> clusterCount_ = 0;
    std::atomic<int64_t> usedClusters_ = 0;
    mutable std::atomic<HRESULT> driveFault_ = S_OK;

    mutable CCriticalSection mapLock_;
    SClusterRange mftZone_;
    std::optional<CFragmentedClusterMap> fragmentedClusters_;

    mutable CCriticalSection stateLock_;
    SVolumeProperties properties_;
    std::shared_ptr<IStatus> lastStatus_;
    std::map<std::wstring, ExtentList> specialFiles_;  // by lower-case path
    std::set<std::wstring> damagedFiles_;              // by lower-case path
    std::map<int64_t, int64_t> contestedClusters_;     // the end of each range by its start; no two touch

    CFragmentedFileList fragmentedFiles_;
    const std::unique_ptr<FileCollection> collection_;
};
