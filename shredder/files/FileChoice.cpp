#include "shredder/files/FileChoice.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "WinKit/ScopeExit.h"
#include "WinKit/Text.h"

std::vector<std::wstring> BrowseForFiles(HWND owner, const std::wstring& title) {
    constexpr size_t kRoomForNames = 1 << 18;
    std::wstring answer(kRoomForNames, L'\0');
    OPENFILENAMEW request{.lStructSize = sizeof request,
                          .hwndOwner = owner,
                          .lpstrFilter = L"*.*\0*.*\0",
                          .lpstrFile = answer.data(),
                          .nMaxFile = kRoomForNames - 1,
                          .lpstrTitle = title.c_str(),
                          // A shortcut is to be shredded itself, not what it points to. Opening read-only would
                          // promise a protection that the shredder doesn't give.
                          .Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_NODEREFERENCELINKS | OFN_HIDEREADONLY};
    if (!::GetOpenFileNameW(&request))
        return {};

    // One full path, or a folder followed by names.
    answer.resize(answer.find(std::wstring(2, L'\0')));
    std::vector<std::wstring> paths = Split(answer, L'\0', EEmptyPieces::Skip);
    if (paths.size() > 1) {
        const std::wstring folder = paths[0].ends_with(L'\\') ? paths[0] : paths[0] + L'\\';
        paths.erase(paths.begin());
        for (std::wstring& path : paths) {
            if (::PathIsRelativeW(path.c_str()))
                path.insert(0, folder);
        }
    }
    return paths;
}

namespace {

int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM folder) {
    if (message == BFFM_INITIALIZED && folder)
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}

}  // namespace

std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                                            EFolderDialog style) {
    BROWSEINFOW request{
        .hwndOwner = owner,
        .lpszTitle = title.empty() ? nullptr : title.c_str(),
        .ulFlags = BIF_RETURNONLYFSDIRS | (style == EFolderDialog::NewStyle ? BIF_NEWDIALOGSTYLE : 0u),
        .lpfn = SelectInitialFolder,
        .lParam = initialFolder.empty() ? 0 : reinterpret_cast<LPARAM>(initialFolder.c_str()),
    };
    const LPITEMIDLIST chosen = ::SHBrowseForFolderW(&request);
    const ScopeExit release{[chosen] { ::CoTaskMemFree(chosen); }};
    wchar_t path[MAX_PATH];
    if (!chosen || !::SHGetPathFromIDListW(chosen, path))
        return std::nullopt;
    return path;
}

std::vector<std::wstring> TakeDroppedPaths(HDROP drop) {
    constexpr UINT kAskForCount = 0xFFFFFFFF;
    const ScopeExit release{[drop] { ::DragFinish(drop); }};
    std::vector<std::wstring> paths(::DragQueryFileW(drop, kAskForCount, nullptr, 0));
    for (UINT index = 0; std::wstring & path : paths) {
        path.resize(::DragQueryFileW(drop, index, nullptr, 0));
        ::DragQueryFileW(drop, index++, path.data(), path.size() + 1);
    }
    return paths;
}
