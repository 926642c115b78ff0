#include "KorvaneGUI/filelists/view/FileListMenu.h"

#include <windows.h>
#include <shellapi.h>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/filelists/FileListIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace {

// Positions in the menu.
enum EItem { kDefragHighlighted, kDefragChecked, kCheck = 3, kUncheck, kHighlightFolder = 6, kOpenFolder = 8, kSave };

// The folders' items share one id, so only their position tells them apart.
void NotifyByPosition(HMENU menu) {
    const MENUINFO info{.cbSize = sizeof(info), .fMask = MIM_STYLE | MIM_APPLYTOSUBMENUS, .dwStyle = MNS_NOTIFYBYPOS};
    ::SetMenuInfo(menu, &info);
}

std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring literal;
    for (const wchar_t character : text)
        literal.append(character == L'&' ? 2 : 1, character);
    return literal;
}

}  // namespace

void CFileListMenu::Show(CPoint screenPoint) {
    menu_ = LoadMenuResource(IDR_FILE_LIST_MENU);
    const HMENU popup = ::GetSubMenu(menu_.Get(), 0);
    LOG_AS("Common::CContextMenuListViewImpl<class CFilesListViewImpl>::OnContextMenu", 1, L"%X %X\n",
           HandleToULong(menu_.Get()), HandleToULong(popup));
    PrepareContextMenu(popup);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, KeepPointOnMonitor(screenPoint.x, screenPoint.y), screenPoint.y, 0, list_,
                     nullptr);
}

void CFileListMenu::PrepareContextMenu(HMENU popup) {
    const auto prepare = [&](EItem item, int textId, bool enabled) {
        SetMenuItemText(popup, item, LoadText(textId));
        ::EnableMenuItem(popup, item, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
    };
    const FragmentedFiles selected = list_.GetSelectedRecords();
    prepare(kDefragHighlighted, IDS_LIST_MENU_DEFRAG_HIGHLIGHTED, !selected.empty());
    prepare(kDefragChecked, IDS_LIST_MENU_DEFRAG_CHECKED, list_.HasCheckedRecords());
    prepare(kCheck, IDS_LIST_MENU_CHECK, !list_.SelectionHasCheckState(true));
    prepare(kUncheck, IDS_LIST_MENU_UNCHECK, !list_.SelectionHasCheckState(false));
    prepare(kHighlightFolder, IDS_LIST_MENU_HIGHLIGHT_FOLDER, selected.size() == 1);
    prepare(kOpenFolder, IDS_LIST_MENU_OPEN_FOLDER, selected.size() == 1);
    prepare(kSave, IDS_LIST_MENU_SAVE, true);

    folders_.clear();
    if (selected.size() == 1)
        AddHighlightFolderItems(*selected.front(), ::GetSubMenu(popup, kHighlightFolder));
    NotifyByPosition(popup);
}

void CFileListMenu::AddHighlightFolderItems(const IFragmentedFileInfo& record, HMENU submenu) {
    ::DeleteMenu(submenu, 0, MF_BYPOSITION);
    const std::wstring path = record.GetPath();
    for (size_t end = path.find(L'\\'); end != path.npos; end = path.find(L'\\', end + 1)) {
        folders_.push_back(path.substr(0, end + 1));
        ::AppendMenuW(submenu, MF_STRING, ID_HIGHLIGHT_FOLDER, WithoutMnemonics(folders_.back()).c_str());
    }
}

void CFileListMenu::OnMenuCommand(HMENU menu, int position) {
    switch (const UINT id = ::GetMenuItemID(menu, position)) {
    case ID_HIGHLIGHT_FOLDER:
        if (static_cast<size_t>(position) < folders_.size())
            list_.SelectRecords([&](const auto& record) { return record.GetFolder().starts_with(folders_[position]); });
        break;
    case ID_OPEN_CONTAINING_FOLDER:
        OpenContainingFolder();
        break;
    default:
        list_.Post(WM_COMMAND, id);
    }
}

void CFileListMenu::OpenContainingFolder() const {
    if (const FragmentedFiles selected = list_.GetSelectedRecords(); selected.size() == 1)
        ::ShellExecuteW(list_, L"explore", selected.front()->GetFolder().c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
}
