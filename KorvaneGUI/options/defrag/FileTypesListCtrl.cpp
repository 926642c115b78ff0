#include "KorvaneGUI/options/defrag/FileTypesListCtrl.h"

#include <algorithm>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/defragoptions/DefragOptionIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr int kNameColumn = 1;
constexpr int kMasksColumn = 2;
constexpr int kColumnWidths[] = {22, 100, 205};
constexpr int kHeaderBitmapMargin = 9;
constexpr COLORREF kActiveTextColor = RGB(0, 0, 0);
constexpr COLORREF kInactiveTextColor = RGB(128, 128, 128);

}  // namespace

MessageResult CLockableHeaderCtrl::OnMessage(const SMessage& message) {
    // The cursor stays an arrow over the dividers, too.
    return message.IsUserInput() || message.id == WM_SETCURSOR ? MessageResult(0) : kNotHandled;
}

void CFileTypesListCtrl::Initialize(HWND list) {
    Subclass(list);
    menu_ = LoadMenuResource(IDR_FILE_TYPES_MENU);
    View().AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (const int width : kColumnWidths)
        View().AddColumn({}, ScaleX(width));
    header_.Subclass(View().Header());
    header_.ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    header_.Send(HDM_SETBITMAPMARGIN, kHeaderBitmapMargin);
}

void CFileTypesListCtrl::RefreshTexts() const {
    View().SetColumnTitle(kNameColumn, LoadText(IDS_COLUMN_CATEGORY));
    View().SetColumnTitle(kMasksColumn, LoadText(IDS_COLUMN_FILE_TYPES));
    int position = 0;
    for (const int textId : {IDS_MENU_ADD_CATEGORY, IDS_MENU_EDIT_CATEGORY, IDS_MENU_REMOVE_CATEGORY})
        SetMenuItemText(::GetSubMenu(menu_.Get(), 0), position++, LoadText(textId));
}

void CFileTypesListCtrl::InsertAtTop(const FileCategory& category) const {
    std::wstring masks = category.masks;
    std::ranges::replace(masks, GetCategoryItemSeparator(), L' ');
    const int row = View().InsertRow(0, {});
    View().SetCellText(row, kNameColumn, category.name);
    View().SetCellText(row, kMasksColumn, masks);
    View().CheckRow(row, category.enabled);
}

void CFileTypesListCtrl::SetActive(bool active) const {
    Send(LVM_SETTEXTCOLOR, 0, active ? kActiveTextColor : kInactiveTextColor);
    Enable(active);
    Invalidate();
}

MessageResult CFileTypesListCtrl::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_COMMAND:
        return Forward(message, Parent());
    case WM_CONTEXTMENU:
        OnContextMenu(message.Point());
        return 0;
    case WM_LBUTTONDBLCLK:
        if (message.wParam == MK_LBUTTON && HasListSelection(*this))
            Parent().Send(WM_COMMAND, ID_CATEGORY_EDIT);
        return 0;
    default:
        return kNotHandled;
    }
}

void CFileTypesListCtrl::OnContextMenu(CPoint screenPoint) const {
    LVHITTESTINFO hit{.pt = ToClient(screenPoint)};
    if (Send(LVM_HITTEST, 0, &hit) < 0 || header_.ScreenRect().Contains(screenPoint))
        return;
    const HMENU popup = ::GetSubMenu(menu_.Get(), 0);
    LOG(1, L"%X %X\n", HandleToUlong(menu_.Get()), HandleToUlong(popup));
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, KeepPointOnMonitor(screenPoint.x, screenPoint.y), screenPoint.y, 0,
                     handle_, nullptr);
}
