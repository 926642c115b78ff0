#include "KorvaneCmd/Items.h"

#include <shlwapi.h>

#include <algorithm>

#include "KorvaneCmd/PrepareDefragException.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "WinKit/Console.h"
#include "WinKit/Error.h"
#include "WinKit/FullPath.h"
#include "WinKit/Handle.h"

namespace {

using Paths = std::vector<std::wstring>;

void AddItem(const std::wstring& path, bool isFolder, Paths& paths) {
    if (path.size() < 2 || path[1] != L':')
        throw PrepareDefragException{E_INVALIDARG, Format(L"ERROR: Invalid path: \"%s\".\n", path)};
    if (!paths.empty() && ToUpper(path[0]) != ToUpper(paths.front()[0]))
        throw PrepareDefragException{E_INVALIDARG, L"ERROR: All files must be on the same volume.\n"};
    paths.push_back(path);
    Print(L"%s \"%s\"\n", isFolder ? L"Folder:" : L"File:  ", path);
}

// A search that ends for any other reason than that there is nothing (more) to find says why, as the error it was:
// an I/O error or a drive that is not ready is no missing file.
void ThrowIfSearchFailed(DWORD error) {
    constexpr DWORD kNothingFound[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_NO_MORE_FILES,
                                       ERROR_INVALID_NAME,   ERROR_BAD_PATHNAME,   ERROR_DIRECTORY};
    if (std::ranges::find(kNothingFound, error) == std::end(kNothingFound))
        ThrowIfFailed(HRESULT_FROM_WIN32(error));
}

void AddMatches(const std::wstring& item, Paths& paths) {
    // The search refuses a name that ends in a separator.
    const std::wstring pattern = item.substr(0, item.find_last_not_of(L"\\/") + 1);
    const std::wstring fullPattern = GetFullPath(pattern);
    const std::wstring folder = fullPattern.substr(0, fullPattern.rfind(L'\\') + 1);

    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW(pattern.c_str(), &found)};
    for (bool more = static_cast<bool>(search); more; more = ::FindNextFileW(search.Get(), &found)) {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            AddItem(folder + name, found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, paths);
    }
    ThrowIfSearchFailed(::GetLastError());
}

}  // namespace

Paths CollectItems(const std::vector<std::wstring>& items) {
    // The engine opens these paths without redirection, so they are looked up that way too.
    const Wow64FsRedirectorDisabler realSystemFolders;
    Paths paths;
    for (const std::wstring& item : items) {
        const size_t countBefore = paths.size();
        if (const std::wstring path = GetFullPath(item); ::PathIsRootW(path.c_str()))
            AddItem(path, ::PathIsDirectoryW(path.c_str()), paths);
        else
            AddMatches(item, paths);
        if (paths.size() == countBefore) {
            throw PrepareDefragException{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                                         Format(L"ERROR: Cannot find file: \"%s\".\n", item)};
        }
    }
    return paths;
}
