#include "KorvaneLib/defrag/move/OpenFile.h"

#include <utility>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Text.h"

std::wstring GetFilePath(const CVolume& volume, const FileCollection::Item& item) {
    return std::wstring{volume.GetLetter(), L':'} + item.GetFullPath();
}

COpenFile::COpenFile(const CVolume& volume, std::wstring path) : volume_(volume), path_(std::move(path)) {}

COpenFile::COpenFile(const CVolume& volume, const FileCollection::Item& item)
    : volume_(volume), path_(GetFilePath(volume, item)), item_(&item) {}

HRESULT COpenFile::Open() {
    if (volume_.IsDamagedFile(path_)) {
        LOG(1, L"File \"%s\" is damaged and stays where it is.", path_);
        return HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
    }
    const HRESULT result = OpenFileForDefrag(path_, handle_);
    volume_.NoteFileCallResult(result);
    return result;
}

HRESULT COpenFile::ReadLocation() {
    HRESULT result = GetFileLocation(Handle(), extents_, volume_);
    if (SUCCEEDED(result))
        result = ReadRuns();
    volume_.NoteFileCallResult(result);
    if (FAILED(result)) {
        extents_.Clear();
        runs_ = {};
    }
    return result;
}

HRESULT COpenFile::ReadRuns() {
    if (extents_.VirtualClusters() == extents_.AllocatedClusters()) {
        runs_ = CFileRuns(extents_);
        return S_OK;
    }
    std::vector<SFileRun> runs;
    const HRESULT result = GetFileRuns(Handle(), runs, volume_);
    runs_ = CFileRuns(std::move(runs));
    return result;
}

const FileCollection::Item* COpenFile::FindItem() {
    if (item_ || extents_.empty())
        return item_;
    const auto* fragment = volume_.GetFileCollection().FindFragmentAt(extents_.front().lcn);
    if (fragment && EqualsNoCase(GetFilePath(volume_, *fragment->owner), path_))
        item_ = fragment->owner;
    return item_;
}

HRESULT OpenAndLocate(COpenFile& file, const char* logName) {
    if (!logName)
        logName = LOG_FUNCTION_NAME;
    if (const HRESULT result = file.Open(); FAILED(result)) {
        LOG_AS(logName, 1, L"OpenFile(\"%s\") failed with error code 0x%08x.", file.Path(), result);
        return result;
    }
    const HRESULT result = file.ReadLocation();
    if (FAILED(result))
        LOG_AS(logName, 1, L"GetFileLocation for file \"%s\" failed with error code 0x%08x.", file.Path(), result);
    return result;
}
