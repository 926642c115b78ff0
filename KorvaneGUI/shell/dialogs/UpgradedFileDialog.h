#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "KorvaneGUI/shell/dialogs/FolderFilter.h"
#include "WinKit/ui/Window.h"

// The full paths that the file-name box stands for while the dialog shows a folder.
std::vector<std::wstring> ResolveChosenFiles(const std::wstring& folder, const std::wstring& names);

// The system's open-file dialog for any number of files, from approved folders only.
class CUpgradedFileDialog : private CWindow {
public:
    // The file types are lines, a name and a pattern in turn: "All Files (*.*)\n*.*".
    CUpgradedFileDialog(std::wstring title, const std::wstring& fileTypes, FolderFilter filter);

    // IDOK or IDCANCEL.
    int DoModal(HWND owner);
    const std::vector<std::wstring>& GetSelectedPaths() const { return selectedPaths_; }

private:
    static UINT_PTR CALLBACK Hook(HWND window, UINT id, WPARAM wParam, LPARAM lParam);
    MessageResult OnNotify(NMHDR& header) override;
    void UpdateOkButton();
    bool OnFileOk();
    void EnsureFileBuffer();
    std::wstring AskDialog(UINT message) const;

    std::wstring title_;
    std::wstring fileTypes_;
    FolderFilter filter_;
    std::wstring fileBuffer_;
    OPENFILENAMEW request_{};
    std::vector<std::wstring> selectedPaths_;
};
