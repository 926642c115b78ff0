#include "KorvaneLib/volume/VolumeWalk.h"

#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Error.h"
#include "WinKit/Handle.h"
#include "WinKit/LongPath.h"

namespace {

constexpr size_t kLongestPath = 32767;
constexpr std::wstring_view kVerbatimPrefix = L"\\\\?\\", kEverything = L"\\*";

// A folder that this user may not see, or that went while it waited in the walk, holds nothing to defragment. Any
// other failure leaves its files unseen, and a run that went on would report work it never did. The root holds every
// file of the volume and cannot go: only an empty one, which FAT answers as no file found, holds nothing.
bool HoldsNothing(DWORD error, EListing listing) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
        return true;
    return listing == EListing::Folder && (error == ERROR_ACCESS_DENIED || error == ERROR_PATH_NOT_FOUND);
}

void ThrowUnlessNothingToList(const std::wstring& folder, DWORD error, EListing listing) {
    if (HoldsNothing(error, listing))
        return;
    LOG(1, L"Listing folder \"%s\" failed with error code %d.", folder, error);
    throw CAtlException(HRESULT_FROM_WIN32(error));
}

}  // namespace

bool IsListable(const std::wstring& folder) {
    if (kVerbatimPrefix.size() + folder.size() + kEverything.size() <= kLongestPath)
        return true;
    LOG(1, L"Folder \"%s...\" is not entered, since its path is longer than Windows allows.", folder.substr(0, 200));
    return false;
}

bool ForEachFolderEntry(const std::wstring& folder, const std::function<bool(const SFolderEntry&)>& visit,
                        EListing listing) {
    const std::wstring prefix = folder.ends_with(L'\\') ? folder : folder + L'\\';
    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW(ToExactPath(prefix + L'*').c_str(), &found)};
    if (!search) {
        ThrowUnlessNothingToList(folder, ::GetLastError(), listing);
        return true;
    }
    // The file system lists a folder's own "." and ".." first. A damaged FAT folder may give another entry either name,
    // which is then an entry like any other.
    size_t listed = 0;
    do {
        const std::wstring_view name = found.cFileName;
        const bool isOwnDot = (listed == 0 && name == L".") || (listed == 1 && name == L"..");
        listed = isOwnDot ? listed + 1 : 2;
        if (!isOwnDot && !visit({prefix + found.cFileName, found}))
            return false;
    } while (::FindNextFileW(search.Get(), &found));
    ThrowUnlessNothingToList(folder, ::GetLastError(), listing);
    return true;
}
