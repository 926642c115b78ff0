#include "WinKit/ui/controls/HyperLink.h"

#include <shellapi.h>

namespace {

constexpr UINT_PTR kToolId = 1;
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_NOPREFIX;
constexpr INT_PTR kLastShellError = 32;

}  // namespace

void CHyperLink::Attach(HWND label) {
    Subclass(label);
    ModifyStyle(0, SS_NOTIFY);
}

void CHyperLink::SetToolTip(const std::wstring& text) {
    if (!toolTip_)
        toolTip_.Create(handle_);
    toolTip_.SetTool(kToolId, ClientRect(), text.c_str());
}

void CHyperLink::SetColors(COLORREF link, COLORREF visited) {
    linkColor_ = link;
    visitedColor_ = visited;
    Repaint();
}

CSize CHyperLink::IdealSize() const {
    const FontHandle font = UnderlinedFont();
    const CClientDC dc(handle_);
    const CSelection selection(dc, font.Get());
    return dc.Measure(Text(), kLabelFormat);
}

void CHyperLink::Navigate() {
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", target_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    visited_ |= reinterpret_cast<INT_PTR>(result) > kLastShellError;
    Repaint();
}

MessageResult CHyperLink::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_ERASEBKGND:
        PaintParentBackground(*this, reinterpret_cast<HDC>(message.wParam));
        return TRUE;
    case WM_PAINT:
        Paint(CPaintDC(handle_));
        return 0;
    case WM_SETTEXT: {
        // The static control would draw the new text at once, in its own way.
        const LRESULT result = ::DefWindowProcW(handle_, message.id, message.wParam, message.lParam);
        Repaint();
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_UPDATEUISTATE:
        Repaint();
        return ::DefWindowProcW(handle_, message.id, message.wParam, message.lParam);
    case WM_SIZE:
        toolTip_.MoveTool(kToolId, ClientRect());
        return kNotHandled;
    default:
        return OnInput(message);
    }
}

MessageResult CHyperLink::OnInput(const SMessage& message) {
    switch (message.id) {
    case WM_SETCURSOR:
        if (!IsUnderCursor())
            return kNotHandled;
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_LBUTTONDOWN:
        if (LabelRect().Contains(message.Point())) {
            Focus();
            ::SetCapture(handle_);
        }
        return 0;
    case WM_LBUTTONUP:
        if (::GetCapture() == handle_ && ::ReleaseCapture() && LabelRect().Contains(message.Point()))
            Navigate();
        return 0;
    case WM_GETDLGCODE:
        return message.wParam == VK_RETURN ? DLGC_WANTALLKEYS : DLGC_WANTCHARS;
    case WM_CHAR:
        if (message.wParam == VK_RETURN || message.wParam == VK_SPACE)
            Navigate();
        return 0;
    default:
        return kNotHandled;
    }
}

void CHyperLink::Paint(CDCRef dc) const {
    const FontHandle font = UnderlinedFont();
    const CSelection selection(dc, font.Get());
    const CRect label = LabelRect();
    const COLORREF color = visited_ ? visitedColor_ : linkColor_;
    dc.Write(Text(), label, kLabelFormat, IsEnabled() ? color : ::GetSysColor(COLOR_GRAYTEXT));
    if (HasFocus())
        ::DrawFocusRect(dc, &label);
}

// Through the parent, so that a link that draws no background of its own gets a clean one too.
void CHyperLink::Repaint() const {
    Parent().Invalidate(Bounds());
    Invalidate();
}

FontHandle CHyperLink::UnderlinedFont() const {
    LOGFONTW description = DescribeFont(Font());
    description.lfUnderline = TRUE;
    return MakeFont(description);
}

CRect CHyperLink::LabelRect() const {
    const CSize size = IdealSize();
    const int spare = ClientRect().Width() - size.cx;
    switch (Style() & SS_TYPEMASK) {
    case SS_CENTER:
        return {CPoint(spare / 2, 0), size};
    case SS_RIGHT:
        return {CPoint(spare, 0), size};
    default:
        return {CPoint(), size};
    }
}

bool CHyperLink::IsUnderCursor() const {
    CPoint cursor;
    return ::GetCursorPos(&cursor) && LabelRect().Contains(ToClient(cursor));
}
