#include "KorvaneGUI/options/exclude/PathBrowsers.h"

#include <commdlg.h>
#include <shlobj.h>

#include "WinKit/ScopeExit.h"

namespace {

int CALLBACK SelectStart(HWND browser, UINT id, LPARAM /*lParam*/, LPARAM start) {
    if (id == BFFM_INITIALIZED && start)
        ::SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

}  // namespace

std::optional<std::wstring> BrowseForFile(HWND owner, const std::wstring& start) {
    wchar_t path[MAX_PATH] = {};
    start.copy(path, MAX_PATH - 1);
    OPENFILENAMEW request{.lStructSize = sizeof request,
                          .hwndOwner = owner,
                          .lpstrFile = path,
                          .nMaxFile = MAX_PATH,
                          .Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT};
    if (!::GetOpenFileNameW(&request))
        return std::nullopt;
    return path;
}

std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& start) {
    BROWSEINFOW request{.hwndOwner = owner,
                        .ulFlags = BIF_RETURNONLYFSDIRS,
                        .lpfn = SelectStart,
                        .lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str())};
    const auto chosen = ::SHBrowseForFolderW(&request);
    const ScopeExit freeChosen([chosen] { ::CoTaskMemFree(chosen); });
    wchar_t path[MAX_PATH] = {};
    if (!chosen || !::SHGetPathFromIDListW(chosen, path))
        return std::nullopt;
    return path;
}
