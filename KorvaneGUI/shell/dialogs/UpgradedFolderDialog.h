#pragma once

#include <windows.h>

#include <string>

#include "KorvaneGUI/shell/dialogs/FolderFilter.h"
#include "WinKit/ui/WindowRef.h"

// The shell's folder browser for approved folders only. It opens at the last one that was pointed at.
class CUpgradedFolderDialog {
public:
    CUpgradedFolderDialog(std::wstring title, FolderFilter filter);

    // IDOK or IDCANCEL.
    int DoModal(HWND owner);
    const std::wstring& GetFolderPath() const { return folderPath_; }

private:
    static int CALLBACK Callback(HWND window, UINT id, LPARAM lParam, LPARAM object) noexcept;
    void OnFolderSelChanged(CWindowRef browser, const std::wstring& path) const;

    std::wstring title_;
    FolderFilter filter_;
    std::wstring folderPath_;
};
