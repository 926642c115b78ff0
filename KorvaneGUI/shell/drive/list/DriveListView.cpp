#include "KorvaneGUI/shell/drive/list/DriveListView.h"

#include <algorithm>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/Menu.h"

namespace {

constexpr CPoint kFromKeyboard{-1, -1};

// Positions in the context menu.
enum EMenuItem { kAnalyze, kDefragment, kQuickDefrag, kAdvanced = 4 };
enum EAdvancedItem { kVerify, kFreeSpace = 2, kFreeSpaceFragmenting };

}  // namespace

std::optional<int> CDriveListView::FindRow(wchar_t letter) const {
    const LVFINDINFOW search{.flags = LVFI_PARAM, .lParam = letter};
    const int row = Send(LVM_FINDITEMW, -1, &search);
    return row >= 0 ? std::optional(row) : std::nullopt;
}

void CDriveListView::InsertRow(wchar_t letter, int image) const {
    int row = 0;
    while (row < List().RowCount() && LetterOf(row) < letter)
        ++row;
    List().InsertRow(row, {}, letter, image);
}

void CDriveListView::SelectItem(int row) const {
    List().SelectRow(CListViewRef::kAllRows, false);
    List().EnsureVisible(row);
    List().SetRowState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

MessageResult CDriveListView::OnMessage(const SMessage& message) {
    if (busy_ && (message.IsUserInput() || message.id == WM_CONTEXTMENU))
        return 0;
    if (message.id == WM_CONTEXTMENU) {
        OnContextMenu(message.Point() == kFromKeyboard ? KeyboardMenuPoint() : message.Point());
        return 0;
    }
    return message.id == WM_COMMAND ? Forward(message, Parent()) : MessageResult();
}

CPoint CDriveListView::KeyboardMenuPoint() const {
    const int row = std::max(List().NextRow(LVNI_FOCUSED), 0);
    return ToScreen(List().CellRect(row, 0, LVIR_LABEL).Center());
}

void CDriveListView::OnContextMenu(CPoint point) const {
    if (List().Header().ScreenRect().Contains(point))
        return;
    const MenuHandle menu = LoadMenuResource(IDR_DRIVE_LIST_MENU);
    const HMENU popup = ::GetSubMenu(menu.Get(), 0);
    PrepareContextMenu(popup);
    ::TrackPopupMenuEx(popup, TPM_LEFTBUTTON, KeepPointOnMonitor(point.x, point.y), point.y, handle_, nullptr);
}

void CDriveListView::PrepareContextMenu(HMENU menu) const {
    SetMenuItemText(menu, kAnalyze, LoadText(IDS_MENU_ANALYZE_DRIVE));
    SetMenuItemText(menu, kDefragment, LoadText(IDS_MENU_DEFRAG_DRIVE));
    SetMenuItemText(menu, kQuickDefrag, LoadText(IDS_DRIVE_MENU_QUICK_DEFRAG));
    SetMenuItemText(menu, kAdvanced, LoadText(IDS_MENU_ADVANCED));

    const HMENU advanced = ::GetSubMenu(menu, kAdvanced);
    SetMenuItemText(advanced, kVerify, LoadText(IDS_MENU_VERIFY_DRIVE));
    SetMenuItemText(advanced, kFreeSpace, LoadText(IDS_MENU_DEFRAG_FREE_SPACE));
    SetMenuItemText(advanced, kFreeSpaceFragmenting, LoadText(IDS_MENU_DEFRAG_FREE_SPACE_FRAGMENTING));

    if (List().SelectedRows().size() > 1) {
        for (const int forOneDrive : {kAnalyze, kAdvanced})
            ::EnableMenuItem(menu, forOneDrive, MF_BYPOSITION | MF_GRAYED);
    }
}
