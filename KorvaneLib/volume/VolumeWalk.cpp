#include "KorvaneLib/volume/VolumeWalk.h"

#include <string_view>

#include "WinKit/Handle.h"
#include "WinKit/LongPath.h"

bool ForEachFolderEntry(const std::wstring& folder, const std::function<bool(const SFolderEntry&)>& visit) {
    const std::wstring prefix = folder.ends_with(L'\\') ? folder : folder + L'\\';
    const std::wstring pattern = prefix + L'*';
    if (pattern.size() >= MAX_PATH)
        return true;

    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW(ToExactPath(pattern).c_str(), &found)};
    if (!search)
        return true;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L".." && !visit({prefix + found.cFileName, found}))
            return false;
    } while (::FindNextFileW(search.Get(), &found));
    return true;
}
