#include "KorvaneLib/analysis/ntfs/Ntfs.h"

#include <algorithm>
#include <mutex>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Error.h"

namespace {

constexpr int64_t kMaxAttributeListSize = 1024 * 1024;  // four times what NTFS allows
constexpr int64_t kMinMftBound = 16 * 1024 * 1024;
// A disk that fails a read now and then often gives the same sectors on the next try; one that fails every try is
// failing, and the analysis must not go on as if the bytes had been read.
constexpr int kReadTries = 3;

// Extension records and attribute lists are read for the step that follows a file's attribute list.
constexpr const char* kListReader = "CAnalysis::ReadFileFragmentsAndSizeFromAttributeListFileRecord";

std::vector<Ntfs::SRun> DecodeRuns(const Ntfs::SAttribute& attribute) {
    std::vector<Ntfs::SRun> runs;
    Ntfs::CRunList list(attribute.content);
    while (const auto run = list.Next())
        runs.push_back(*run);
    return runs;
}

// Where a buffer lies, as a trace line of 32 bits has room for.
uint32_t ShortAddress(const void* address) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

int64_t CountClusters(const std::vector<Ntfs::SRun>& runs) {
    int64_t clusters = 0;
    for (const Ntfs::SRun& run : runs)
        clusters += run.length;
    return clusters;
}

}  // namespace

bool CNtfs::LoadMft() {
    try {
        return ReadBootSector() && ReadMftRecord();
    } catch (const Ntfs::CDamageException& damage) {
        LOG(1, L"Volume %c: has no usable MFT: %S.", volume_.GetLetter(), damage.what());
        return false;
    }
}

bool CNtfs::ReadBootSector() {
    constexpr const char* kLogFunction = "CNtfs::LoadMft";
    const std::span<uint8_t> sector = scratch_.Take(Ntfs::kMaxSectorSize);
    if (const HRESULT result = ReadFileRange(0, sector); FAILED(result)) {
        LOG(1, L"ReadFileRange failed with error code %d.", HRESULT_CODE(result));
        throw CAtlException(result);
    }
    geometry_ = Ntfs::ParseBootSector(Ntfs::CByteView{sector});
    return true;
}

// The first record of the MFT describes the MFT itself.
bool CNtfs::ReadMftRecord() {
    constexpr const char* kLogFunction = "CNtfs::LoadMft";
    const std::span<uint8_t> clusters = scratch_.Take(InWholeClusters(geometry_.recordSize));
    // A read outside the volume would fail as if the drive did, while it is the boot sector that is wrong.
    Ntfs::Require(geometry_.mftLcn <= volume_.GetClusterCount() - ClustersFor(static_cast<int64_t>(clusters.size())),
                  "it lies outside its volume");
    if (const HRESULT result = ReadFileRange(geometry_.mftLcn * geometry_.clusterSize, clusters); FAILED(result)) {
        LOG(1, L"ReadSector failed with error code %d.", HRESULT_CODE(result));
        throw CAtlException(result);
    }
    Ntfs::CFileRecord record{clusters.first(geometry_.recordSize)};
    Ntfs::Require(record.IsInUse(), "its first record is missing");
    std::vector<Ntfs::SAttribute> attributes;
    record.ReadAttributes(attributes);

    const Ntfs::SAttribute* data = Ntfs::FindAttribute(attributes, Ntfs::EAttribute::Data);
    if (!data || data->isResident) {
        LOG_AS("CNtfs::ReadMftVcn", 1, L"No data attribute for MFT on drive %c found.", volume_.GetLetter());
        return false;
    }
    // A table of records is made for the whole MFT, which can be no larger than the volume that holds it. The floor
    // leaves room for the smallest volumes, and still keeps a damaged size from costing more than a little memory.
    const int64_t bound = std::max(volume_.GetClusterCount() * int64_t{geometry_.clusterSize}, kMinMftBound);
    Ntfs::Require(data->allocatedSize >= 0 && data->allocatedSize <= bound, "it is larger than its volume");
    recordCount_ = data->allocatedSize / geometry_.recordSize;
    initializedRecordCount_ = std::min(data->initializedSize, data->allocatedSize) / geometry_.recordSize;
    if (!LocateMft(attributes, *data))
        return false;
    mftClusters_ = CountClusters(mftRuns_);
    Ntfs::Require(mftClusters_ >= ClustersFor(data->initializedSize), "its runs end before its records");
    return true;
}

bool CNtfs::LocateMft(std::span<const Ntfs::SAttribute> attributes, const Ntfs::SAttribute& data) {
    constexpr const char* kLogFunction = "CNtfs::ReadMftVcn";
    const wchar_t letter = volume_.GetLetter();
    if (!Ntfs::FindAttribute(attributes, Ntfs::EAttribute::AttributeList)) {
        mftRuns_ = DecodeRuns(data);
        return true;
    }
    // The runs go on in other records, which can't be found without them. The file system's answer is kept, as the MFT
    // doesn't move while the volume's operation lock is held.
    mftRunsFromFileSystem_ = true;
    ExtentList extents;
    if (const HRESULT result = GetFileLocationByPath(GetRootPath(letter) + L"$MFT", extents, volume_); FAILED(result)) {
        LOG(1, L"Cannot read MFT location for volume %c. Error code: 0x%08x.", letter, result);
        throw CAtlException(result);
    }
    for (const SFileFragment& extent : extents)
        mftRuns_.push_back({extent.lcn, extent.LcnCount});
    return true;
}

HRESULT CNtfs::ReadFileRecords(Ntfs::RecordNumber first, uint32_t count, CReadBuffer& buffer,
                               std::span<uint8_t>& records) {
    const int64_t offset = static_cast<int64_t>(first) * geometry_.recordSize;
    const size_t skipped = static_cast<size_t>(offset % geometry_.clusterSize);
    const size_t size = size_t{count} * geometry_.recordSize;
    const std::span<uint8_t> clusters = buffer.Take(InWholeClusters(skipped + size));
    records = clusters.subspan(skipped, size);

    const HRESULT result = ReadMftVcn(offset / geometry_.clusterSize, clusters);
    if (FAILED(result))
        LOG(1, L"ReadMftVcn failed with error code 0x%08x.", result);
    return result;
}

// Records smaller than a cluster are read a cluster at a time, so that the read starts where a cluster does.
std::vector<uint8_t> CNtfs::ReadFileRecord(Ntfs::RecordNumber number) {
    const uint32_t perCluster = std::max<uint32_t>(geometry_.clusterSize / geometry_.recordSize, 1);
    const Ntfs::RecordNumber first = number / perCluster * perCluster;
    std::span<uint8_t> records;
    if (const HRESULT result = ReadFileRecords(first, perCluster, scratch_, records); FAILED(result)) {
        LOG_AS(kListReader, 1, L"Failed to read %I64d file records starting from %I64d. HRESULT 0x%08x",
               int64_t{perCluster}, first, result);
        throw CAtlException(result);
    }
    const auto record =
        records.subspan(static_cast<size_t>(number - first) * geometry_.recordSize, geometry_.recordSize);
    return {record.begin(), record.end()};
}

std::vector<uint8_t> CNtfs::ReadAttributeValue(const Ntfs::SAttribute& nonResident) {
    Ntfs::Require(nonResident.size <= kMaxAttributeListSize, "an attribute list is too long");
    const auto size = static_cast<size_t>(nonResident.size);
    const std::span<uint8_t> clusters = scratch_.Take(InWholeClusters(size));
    const std::vector<Ntfs::SRun> runs = DecodeRuns(nonResident);
    // Runs that end too soon or leave the volume are the record's own damage; any other failure is the drive's.
    for (const Ntfs::SRun& run : runs)
        Ntfs::Require(!run.lcn || *run.lcn <= volume_.GetClusterCount() - run.length,
                      "an attribute list is off the volume");
    const HRESULT result = ReadVcnsByRuns(runs, 0, clusters, ETrace::No);
    Ntfs::Require(result != E_INVALIDARG, "an attribute list lies outside its runs");
    if (FAILED(result)) {
        LOG_AS(kListReader, 1, L"Failed to read an attribute list of %I64d bytes. HRESULT 0x%08x", nonResident.size,
               result);
        throw CAtlException(result);
    }
    return {clusters.begin(), clusters.begin() + size};
}

HRESULT CNtfs::ReadMftVcn(int64_t vcn, std::span<uint8_t> clusters) const {
    const wchar_t letter = volume_.GetLetter();
    if (mftRunsFromFileSystem_)
        LOG(1, L"Using GetFileLocation on MFT for volume %c.", letter);
    else
        LOG(1, L"Using MFT record data runs for volume %c.", letter);
    const int64_t count = ClustersFor(static_cast<int64_t>(clusters.size()));
    if (vcn < 0 || vcn > mftClusters_ - count) {
        constexpr int kNonResident = 1;
        LOG(1, L"Mft data record doesn't match (%d, %I64d, %I64d, %I64d)", kNonResident, vcn, int64_t{0},
            mftClusters_ - 1);
        return E_INVALIDARG;
    }
    return ReadVcnsByRuns(mftRuns_, vcn, clusters, mftRunsFromFileSystem_ ? ETrace::EachRead : ETrace::No);
}

HRESULT CNtfs::ReadVcnsByRuns(const Runs& runs, int64_t vcn, std::span<uint8_t> clusters, ETrace trace) const {
    const int64_t wanted = vcn;
    const uint8_t* const start = clusters.data();
    int64_t runStart = 0;  // the VCN of the run's first cluster
    for (auto run = runs.begin(); !clusters.empty(); runStart += run->length, ++run) {
        if (run == runs.end() || (run->lcn && (*run->lcn < 0 || *run->lcn > Ntfs::kMaxClusters)))
            return E_INVALIDARG;
        if (vcn >= run->length) {
            vcn -= run->length;
            continue;
        }
        const int64_t bytesLeftInRun = (run->length - vcn) * geometry_.clusterSize;
        const auto part = clusters.first(static_cast<size_t>(std::min<int64_t>(bytesLeftInRun, clusters.size())));
        if (!run->lcn) {
            std::ranges::fill(part, 0);
        } else {
            if (trace == ETrace::EachRead) {
                LOG_AS("CNtfs::ReadMftVcn", 1,
                       L"Reading %d clusters from lcn %I64d. (%I64d, %I64d, %I64d, %I64d, %I64d, 0x%08x, 0x%08x)",
                       static_cast<int>(ClustersFor(static_cast<int64_t>(part.size()))), *run->lcn + vcn, wanted,
                       runStart, *run->lcn, run->length, run->length, ShortAddress(start), ShortAddress(part.data()));
            }
            if (const HRESULT result = ReadFileRange((*run->lcn + vcn) * geometry_.clusterSize, part); FAILED(result))
                return result;
        }
        clusters = clusters.subspan(part.size());
        vcn = 0;
    }
    return S_OK;
}

HRESULT CNtfs::ReadFileRange(int64_t offset, std::span<uint8_t> bytes) const {
    HRESULT result = ReadOnce(offset, bytes);
    for (int tries = 2; FAILED(result) && tries <= kReadTries; ++tries) {
        const HRESULT failure = result;
        result = ReadOnce(offset, bytes);
        if (SUCCEEDED(result)) {
            LOG(1, L"Reading %d bytes at %I64d failed with error code 0x%08x, and succeeded on try %d.",
                static_cast<int>(bytes.size()), offset, failure, tries);
        }
    }
    return result;
}

HRESULT CNtfs::ReadOnce(int64_t offset, std::span<uint8_t> bytes) const {
    constexpr const char* kLogFunction = "CNtfs::ReadFileRange";
    const HANDLE volume = volume_.GetHandle();
    const std::lock_guard lock(readLock_);
    if (!::SetFilePointerEx(volume, {.QuadPart = offset}, nullptr, FILE_BEGIN)) {
        LOG(1, L"SetFilePointerEx failed with error code: 0x%08x (hVolume: 0x%08x, offset: %I64d)", ::GetLastError(),
            volume, offset);
        return LastErrorResult();
    }
    const auto count = static_cast<DWORD>(bytes.size());
    DWORD read = 0;
    const bool succeeded = ::ReadFile(volume, bytes.data(), count, &read, nullptr);
    if (succeeded && read == count)
        return S_OK;
    const DWORD error = succeeded ? ERROR_HANDLE_EOF : ::GetLastError();
    LOG(1, L"ReadFile failed with error code: 0x%08x (hVolume: 0x%08x, count: %d, read: %d)", error, volume, count,
        read);
    return HRESULT_FROM_WIN32(error);
}

int64_t CNtfs::ClustersFor(int64_t bytes) const {
    return (bytes + geometry_.clusterSize - 1) / geometry_.clusterSize;
}

size_t CNtfs::InWholeClusters(size_t bytes) const {
    return static_cast<size_t>(ClustersFor(bytes) * geometry_.clusterSize);
}
