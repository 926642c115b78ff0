#include "KorvaneGUI/filelists/view/CheckboxHeader.h"

#include <utility>

#include "WinKit/ui/DeviceContext.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr CPoint kBoxOffset{6, 2};
constexpr int kBoxSide = 13;

int ArrowFormat(ESortOrder order) {
    if (order == ESortOrder::Ascending)
        return HDF_SORTUP;
    return order == ESortOrder::Descending ? HDF_SORTDOWN : 0;
}

}  // namespace

namespace Common {

void CCheckboxHorzHeaderCtrl::ShowHeaderCheckBox(bool show) {
    if (show == HasCheckBox())
        return;
    if (show) {
        const DWORD style = WS_CHILD | WS_VISIBLE | BS_3STATE | (locked_ ? WS_DISABLED : 0);
        box_ = CreateControl(WC_BUTTONW, {.parent = handle_, .style = style, .bounds = BoxBounds()});
    } else {
        ::DestroyWindow(std::exchange(box_, nullptr));
    }
}

CRect CCheckboxHorzHeaderCtrl::BoxBounds() const {
    CRect item;
    Send(HDM_GETITEMRECT, boxItem_, &item);
    return {item.Offset(ScaleX(kBoxOffset.x), ScaleY(kBoxOffset.y)).TopLeft(),
            CSize(ScaleX(kBoxSide), ScaleY(kBoxSide))};
}

void CCheckboxHorzHeaderCtrl::SetSortArrow(SSortState sort) const {
    for (int index = 0; index < Send(HDM_GETITEMCOUNT); ++index) {
        HDITEMW item{.mask = HDI_FORMAT};
        Send(HDM_GETITEMW, index, &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (index == static_cast<int>(sort.column))
            item.fmt |= ArrowFormat(sort.order);
        Send(HDM_SETITEMW, index, &item);
    }
}

// The title keeps a margin on either side, and so does the arrow, which is about half as wide as the header is high.
int CCheckboxHorzHeaderCtrl::WidthWithArrow(int item) const {
    wchar_t title[MAX_PATH] = {};
    HDITEMW description{.mask = HDI_TEXT, .pszText = title, .cchTextMax = MAX_PATH};
    if (!Send(HDM_GETITEMW, item, &description) || !title[0])
        return 0;
    const CClientDC dc{handle_};
    const CSelection font{dc, reinterpret_cast<HFONT>(Send(WM_GETFONT))};
    const int margin = static_cast<int>(Send(HDM_GETBITMAPMARGIN));
    return dc.Measure(title).cx + 4 * margin + ClientRect().Height() / 2;
}

void CCheckboxHorzHeaderCtrl::SetLocked(bool locked) {
    locked_ = locked;
    box_.Enable(!locked);
}

MessageResult CCheckboxHorzHeaderCtrl::OnMessage(const SMessage& message) {
    if (locked_ && message.IsUserInput())
        return 0;
    switch (message.id) {
    case WM_COMMAND:
        if (ControlOf(message) != box_ || HIWORD(message.wParam) != BN_CLICKED)
            return kNotHandled;
        CheckBoxClickedSignal(!box_.IsChecked());
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return HasCheckBox() && IsOnBoxItem(message.Point()) ? MessageResult(0) : kNotHandled;
    case WM_PAINT:
        // Another item may have been dragged in front of the box's.
        if (HasCheckBox() && box_.Bounds() != BoxBounds())
            box_.Move(BoxBounds());
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

bool CCheckboxHorzHeaderCtrl::IsOnBoxItem(CPoint point) const {
    HDHITTESTINFO hit{.pt = point};
    return Send(HDM_HITTEST, 0, &hit) == boxItem_;
}

}  // namespace Common
