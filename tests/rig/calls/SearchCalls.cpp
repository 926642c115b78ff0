#include <algorithm>

#include "tests/rig/StandIn.h"
#include "tests/rig/calls/EntryFields.h"
#include "tests/rig/drives/Drive.h"
#include "tests/rig/system/Handles.h"
#include "tests/rig/system/Place.h"

namespace Rig {
namespace {

bool Matches(std::wstring_view pattern, std::wstring_view name) {
    // Windows lets a final ".*" match a name without a dot.
    if (pattern == L"*" || (pattern == L".*" && name.empty()))
        return true;
    if (pattern.starts_with(L'*'))
        return Matches(pattern.substr(1), name) || (!name.empty() && Matches(pattern, name.substr(1)));
    if (pattern.empty() || name.empty())
        return pattern.empty() && name.empty();
    return (pattern[0] == L'?' || pattern[0] == name[0]) && Matches(pattern.substr(1), name.substr(1));
}

std::vector<SEntry> ListFolder(IDrive& drive, const std::wstring& path) {
    // With the backslash, a missing folder is a missing path and not a missing file.
    SEntry folder = drive.Find(path.empty() ? path : path + L'\\');
    RefuseIf(!folder.IsFolder(), ERROR_PATH_NOT_FOUND);
    std::vector<SEntry> entries = drive.List(folder.node);
    if (!path.empty()) {
        entries.insert(entries.begin(), 2, folder);
        entries[0].name = L".";
        entries[1].name = L"..";
    }
    return entries;
}

std::vector<SEntry> Search(const SPlace& place) {
    RefuseIf(place.endsInBackslash || place.isVolume, ERROR_FILE_NOT_FOUND);
    RefuseIf(place.isInvalid, ERROR_INVALID_NAME);
    if (!place.HasWildcards())
        return {place.Find(ECall::List)};

    RefuseIf(place.isTooLong, ERROR_PATH_NOT_FOUND);
    auto entries = place.mount->Serve(ECall::List, [&](IDrive& drive) { return ListFolder(drive, place.Folder()); });
    if (const std::wstring pattern = FoldCase(place.Name()); pattern != L"*")
        std::erase_if(entries, [&](const SEntry& entry) { return !Matches(pattern, FoldCase(entry.name)); });
    RefuseIf(entries.empty(), ERROR_FILE_NOT_FOUND);
    return entries;
}

class CSearch : public CObject {
public:
    explicit CSearch(const SPlace& place) : CObject(place.mount), entries_(Search(place)) {}

    bool Next(WIN32_FIND_DATAW& data) {
        if (next_ == entries_.size()) {
            ::SetLastError(ERROR_NO_MORE_FILES);
            return false;
        }
        const SEntry& entry = entries_[next_++];
        data = {};
        CopyEntryFields(entry, data);
        entry.name.copy(data.cFileName, MAX_PATH - 1);
        return true;
    }

private:
    const std::vector<SEntry> entries_;
    size_t next_ = 0;
};

}  // namespace

STAND_IN(HANDLE, FindFirstFileExW,
         (const wchar_t* pattern, FINDEX_INFO_LEVELS level, void* data, FINDEX_SEARCH_OPS operation, void* filter,
          DWORD flags)) {
    const SPlace place = Locate(pattern);
    if (!place.IsSimulated())
        return ::FindFirstFileExW(pattern, level, data, operation, filter, flags);
    return OrFailWith(INVALID_HANDLE_VALUE, [&] {
        auto search = std::make_shared<CSearch>(place);
        search->Next(*static_cast<WIN32_FIND_DATAW*>(data));
        return AddHandle(std::move(search));
    });
}

STAND_IN(HANDLE, FindFirstFileW, (const wchar_t* pattern, WIN32_FIND_DATAW* data)) {
    return StandInFindFirstFileExW(pattern, FindExInfoStandard, data, FindExSearchNameMatch, nullptr, 0);
}

STAND_IN(BOOL, FindNextFileW, (HANDLE handle, WIN32_FIND_DATAW* data)) {
    const auto search = FromHandle<CSearch>(handle);
    return search ? search->Next(*data) : ::FindNextFileW(handle, data);
}

STAND_IN(BOOL, FindClose, (HANDLE handle)) {
    return RemoveHandle(handle) || ::FindClose(handle);
}

}  // namespace Rig
