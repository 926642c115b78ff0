#pragma once

#include <string>
#include <vector>

#include "KorvaneGUI/filelists/view/VirtualListView.h"
#include "WinKit/ui/Menu.h"

// The context menu of a file list. The choice comes to the list later, as WM_MENUCOMMAND.
class CFileListMenu {
public:
    explicit CFileListMenu(Common::CVirtualListViewImpl& list) : list_(list) {}

    void Show(CPoint screenPoint);
    // What is not done here is posted to the list as WM_COMMAND.
    void OnMenuCommand(HMENU menu, int position);

private:
    void PrepareContextMenu(HMENU popup);
    void AddHighlightFolderItems(const IFragmentedFileInfo& record, HMENU submenu);
    void OpenContainingFolder() const;

    Common::CVirtualListViewImpl& list_;
    MenuHandle menu_;
    std::vector<std::wstring> folders_;  // the items of "Highlight Folder"
};
