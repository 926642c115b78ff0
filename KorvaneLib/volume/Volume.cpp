#include "KorvaneLib/volume/Volume.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/Text.h"

namespace {

// Errors that come from the drive rather than from the file: a file in use or refused by the file system is left for
// a later run, but one of these says that the drive is failing or has gone.
bool IsDriveFailure(HRESULT result) {
    if (HRESULT_FACILITY(result) != FACILITY_WIN32)
        return false;
    switch (HRESULT_CODE(result)) {
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_MEDIA_CHANGED:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_IO_DEVICE:
    case ERROR_DISK_OPERATION_FAILED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    default:
        return false;
    }
}

}  // namespace

CVolume::CVolume(SVolumeProperties properties)
    : letter_(ToUpper(properties.letter)),
      properties_(std::move(properties)),
      lastStatus_(std::make_shared<OperationStatus>(EOperationType::None, EOperationState::None)),
      collection_(std::make_unique<FileCollection>()) {
    properties_.letter = letter_;
    LOG(1, L"CVolume object created for volume %C:.", letter_);
}

CVolume::~CVolume() {
    LOG(1, L"CVolume object destroyed for volume %C:.", letter_);
}

bool CVolume::IsSystemVolume() const {
    return GetSystemVolumeId("CVolume::IsSystemVolume") == letter_;
}

SVolumeProperties CVolume::GetProperties() const {
    const std::lock_guard lock(stateLock_);
    return properties_;
}

void CVolume::SetProperties(const SVolumeProperties& properties) {
    std::unique_lock lock(stateLock_);
    const bool changed = std::exchange(properties_, properties) != properties;
    lock.unlock();
    if (changed)
        PropertiesChangedSignal();
}

void CVolume::SetFreeSpace(int64_t freeBytes) {
    std::unique_lock lock(stateLock_);
    freeBytes = std::min(freeBytes, properties_.size);
    const bool changed = std::exchange(properties_.freeBytes, freeBytes) != freeBytes;
    lock.unlock();
    if (changed)
        PropertiesChangedSignal();
}

void CVolume::PublishStatus(const std::shared_ptr<IStatus>& status) {
    {
        const std::lock_guard lock(stateLock_);
        lastStatus_ = status;
    }
    StatusChangedSignal(status);
}

std::shared_ptr<IStatus> CVolume::GetLastStatus() const {
    const std::lock_guard lock(stateLock_);
    return lastStatus_;
}

void CVolume::Initialize() {
    // The window calls this too, and must not wait for an operation that is running: that operation initialises the
    // volume itself.
    if (initialized_)
        return;
    const std::unique_lock lock(operationLock_, std::try_to_lock);
    if (!lock.owns_lock() || initialized_)
        return;

    LOG(1, L"Intialization for volume %c: started.", letter_);
    ScopeExit resetOnFailure([this] { Reset(); });
    OpenDevice();
    isFat_ = IsFatVolume(GetHandle());
    ReadClusterCount();
    if (const HRESULT result = ReloadMap(); FAILED(result)) {
        LOG(1, L"ReloadMap for volume %c: failed with error code 0x%08x.", letter_, result);
        throw CAtlException(result);
    }
    resetOnFailure.Dismiss();

    initialized_ = true;
    LOG(1, L"Raise VolumeMapChangedSignal for volume %c:.", letter_);
    AnnounceMapChange();
    LOG(1, L"Intialization for volume %c: finished.", letter_);
}

void CVolume::OpenDevice() {
    constexpr const char* kLogFunction = "CVolume::Initialize";
    // Only to see that there is a medium with a file system.
    DWORD unused = 0;
    ThrowLastErrorIf(!::GetDiskFreeSpaceW(GetRootPath(letter_).c_str(), &unused, &unused, &unused, &unused));

    handle_ = OpenVolumeDevice(letter_, GENERIC_READ | SYNCHRONIZE, kShareAll);
    if (!handle_) {
        const HRESULT result = LastErrorResult();
        LOG(1, L"Open volume %c: failed with error code 0x%08x.", letter_, result);
        throw CAtlException(result);
    }
    LOG(1, L"Volume %c: open, handle 0x%08x.", letter_, GetHandle());
}

void CVolume::ReadClusterCount() {
    constexpr const char* kLogFunction = "CVolume::Initialize";
    int64_t clusters = 0;
    if (const HRESULT result = GetClustersCount(GetHandle(), clusters); FAILED(result)) {
        LOG(1, L"GetClustersCount for volume %c: failed with error code 0x%08x.", letter_, result);
        throw CAtlException(result);
    }
    LOG(1, L"GetClustersCount for volume %c: returned %I64d clusters.", letter_, clusters);
    clusterCount_ = clusters;
}

void CVolume::Reset() {
    handle_.Reset();
    isFat_ = false;
    clusterCount_ = 0;
}

HRESULT CVolume::ResetAnalysis() {
    // The engine reads the collection without locking it.
    const std::unique_lock lock(operationLock_, std::try_to_lock);
    if (!lock)
        return S_FALSE;
    analyzed_ = false;
    ClearFileList();
    ClearFileCollection();
    Initialize();
    CreateFragmentedClusterMap();
    FlushVolume(letter_);
    return ReloadMap();
}

void CVolume::ClearFileCollection() {
    collection_->Clear();
}

void CVolume::UpdateFragmentedFiles(FragmentedFiles batch) {
    fragmentedFiles_.AddOrReplace(batch);
    FragmentedFilesUpdatedSignal(std::make_shared<const FragmentedFiles>(std::move(batch)));
    FileListInfoSignal(GetFragmentationStats());
}

void CVolume::UpdateFileFragmentation(const std::wstring& path, int64_t fragments) {
    if (fragmentedFiles_.SetFragments(path, fragments)) {
        FragmentedFilesChangedSignal();
        FileListInfoSignal(GetFragmentationStats());
    }
    FileFragmentsChangedSignal(path, fragments);
}

void CVolume::ClearFileList() {
    fragmentedFiles_.Clear();
    FragmentedFilesClearedSignal();
    FileListInfoSignal(GetFragmentationStats());
}

void CVolume::SetSpecialFileFragments(const std::wstring& path, const ExtentList& extents) {
    LOG(1, L"Add %s, frags: %I64d.", path, extents.ExtentCount());
    const std::lock_guard lock(stateLock_);
    specialFiles_.emplace(ToLower(path), extents);
}

bool CVolume::FindSpecialFile(const std::wstring& path, ExtentList& extents) const {
    const std::lock_guard lock(stateLock_);
    const auto found = specialFiles_.find(ToLower(path));
    if (found == specialFiles_.end())
        return false;
    extents = found->second;
    return true;
}

void CVolume::ClearSpecialFiles() {
    const std::lock_guard lock(stateLock_);
    specialFiles_.clear();
}

void CVolume::MarkDamagedFile(const std::wstring& path) {
    const std::lock_guard lock(stateLock_);
    damagedFiles_.insert(ToLower(path));
}

bool CVolume::IsDamagedFile(const std::wstring& path) const {
    const std::lock_guard lock(stateLock_);
    return damagedFiles_.contains(ToLower(path));
}

void CVolume::ClearDamagedFiles() {
    const std::lock_guard lock(stateLock_);
    damagedFiles_.clear();
    contestedClusters_.clear();
}

void CVolume::MarkContested(const SClusterRange& range) {
    if (range.IsEmpty())
        return;
    const std::lock_guard lock(stateLock_);
    SClusterRange joined = range;
    auto next = contestedClusters_.upper_bound(range.start);
    if (next != contestedClusters_.begin() && std::prev(next)->second >= range.start)
        --next;
    while (next != contestedClusters_.end() && next->first <= joined.end) {
        joined = {std::min(joined.start, next->first), std::max(joined.end, next->second)};
        next = contestedClusters_.erase(next);
    }
    contestedClusters_.emplace(joined.start, joined.end);
}

bool CVolume::IsAnyContested(const SClusterRange& range) const {
    const std::lock_guard lock(stateLock_);
    auto next = contestedClusters_.upper_bound(range.start);
    if (next != contestedClusters_.begin() && std::prev(next)->second > range.start)
        return true;
    return next != contestedClusters_.end() && next->first < range.end;
}

void CVolume::NoteFileCallResult(HRESULT result) const {
    HRESULT none = S_OK;
    if (IsDriveFailure(result) && driveFault_.compare_exchange_strong(none, result))
        LOG(1, L"Volume %C: failed a call with error code 0x%08x; the operation will end with it.", letter_, result);
}
