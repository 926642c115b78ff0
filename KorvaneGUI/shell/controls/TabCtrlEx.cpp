#include "KorvaneGUI/shell/controls/TabCtrlEx.h"

namespace {

constexpr int kCloseBoxSide = 8;
constexpr wchar_t kRoomForCloseBox[] = L"     ";

void DrawCross(CDCRef dc, const CRect& box) {
    const CSelection pen(dc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(dc, box.left + 1, box.top + 1, nullptr);
    ::LineTo(dc, box.right - 1, box.bottom - 1);
    ::MoveToEx(dc, box.left + 1, box.bottom - 2, nullptr);
    ::LineTo(dc, box.right - 1, box.top);
}

}  // namespace

void CTabCtrlEx::Create(HWND parent) {
    CreateSubclassed(WC_TABCONTROLW, {.parent = parent,
                                      .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_GROUP | WS_TABSTOP,
                                      .text = L"TabCtrl"});
}

void CTabCtrlEx::InsertTab(int index, int image, EClosable closable) {
    closable_.insert(closable_.begin() + index, closable == EClosable::Yes);
    const TCITEMW item{.mask = TCIF_IMAGE, .iImage = image};
    Send(TCM_INSERTITEMW, index, &item);
}

void CTabCtrlEx::SetTabText(int index, std::wstring text) const {
    if (index < 0 || static_cast<size_t>(index) >= closable_.size())
        return;
    if (closable_[index])
        text += kRoomForCloseBox;
    const TCITEMW item{.mask = TCIF_TEXT, .pszText = text.data()};
    Send(TCM_SETITEMW, index, &item);
    // The control repaints only as far as its tabs reach now.
    Invalidate();
}

void CTabCtrlEx::RemoveTab(int index) {
    closable_.erase(closable_.begin() + index);
    Send(TCM_DELETEITEM, index);
    Invalidate();
}

void CTabCtrlEx::CutOut(const CRect& area) const {
    const CRect client = ClientRect();
    RegionHandle shape{::CreateRectRgnIndirect(&client)};
    const RegionHandle hole{::CreateRectRgnIndirect(&area)};
    ::CombineRgn(shape.Get(), shape.Get(), hole.Get(), RGN_DIFF);
    if (::SetWindowRgn(handle_, shape.Get(), TRUE))
        shape.Release();
}

MessageResult CTabCtrlEx::OnMessage(const SMessage& message) {
    return message.id == WM_LBUTTONDOWN ? OnLButtonDown(message.Point()) : CBufferedWindow::OnMessage(message);
}

MessageResult CTabCtrlEx::OnLButtonDown(CPoint point) const {
    for (int index = 0; index < Count(); ++index) {
        if (closable_[index] && CloseBox(index).Contains(point)) {
            CloseRequestedSignal(index);
            return 0;
        }
    }
    return kNotHandled;
}

void CTabCtrlEx::Paint(CDCRef dc) {
    dc.Fill(ClientRect(), ::GetSysColor(COLOR_BTNFACE));
    Default({WM_PAINT, reinterpret_cast<WPARAM>(static_cast<HDC>(dc))});
    for (int index = 0; index < Count(); ++index) {
        if (closable_[index])
            DrawCross(dc, CloseBox(index));
    }
}

// The selected tab is drawn larger than its rectangle, and the last one has a wider border.
CRect CTabCtrlEx::CloseBox(int index) const {
    constexpr CSize kSelectedInset{1, 1};
    constexpr CSize kLastInset{5, 3};
    constexpr CSize kOtherInset{3, 3};
    const CSize inset = index == Selection() ? kSelectedInset : index == Count() - 1 ? kLastInset : kOtherInset;

    CRect tab;
    Send(TCM_GETITEMRECT, index, &tab);
    const int side = ScaleX(kCloseBoxSide);
    return {CPoint(tab.right - inset.cx - side, tab.top + inset.cy), CSize(side, side)};
}
