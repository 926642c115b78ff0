#include "WinKit/ui/DeviceContext.h"

#include <uxtheme.h>

void CDCRef::Fill(const CRect& area, COLORREF color) const {
    ::SetDCBrushColor(dc_, color);
    ::FillRect(dc_, &area, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

void CDCRef::FillPolygon(std::span<const POINT> corners, COLORREF color) const {
    const CSelection brush(dc_, ::GetStockObject(DC_BRUSH));
    const CSelection pen(dc_, ::GetStockObject(DC_PEN));
    ::SetDCBrushColor(dc_, color);
    ::SetDCPenColor(dc_, color);
    ::Polygon(dc_, corners.data(), corners.size());
}

void CDCRef::Frame(const CRect& area, COLORREF topLeft, COLORREF bottomRight) const {
    Fill({area.left, area.top, area.right, area.top + 1}, topLeft);
    Fill({area.left, area.top, area.left + 1, area.bottom}, topLeft);
    Fill({area.left, area.bottom - 1, area.right, area.bottom}, bottomRight);
    Fill({area.right - 1, area.top, area.right, area.bottom}, bottomRight);
}

void CDCRef::Write(std::wstring_view text, CRect area, UINT format, COLORREF color) const {
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, color);
    ::DrawTextW(dc_, text.data(), text.size(), &area, format);
}

CSize CDCRef::Measure(std::wstring_view text, UINT format, int width) const {
    CRect area{0, 0, width, 0};
    ::DrawTextW(dc_, text.data(), text.size(), &area, format | DT_CALCRECT);
    return area.Size();
}

CBufferedDC::CBufferedDC(HDC target, const CRect& area)
    : CDCRef(target),
      target_(target),
      area_(area),
      bitmap_(::CreateCompatibleBitmap(target, area.Width(), area.Height())),
      memory_(::CreateCompatibleDC(target)) {
    // Without a buffer the drawing goes straight to the target: it flickers, but it shows.
    if (!bitmap_ || !memory_)
        return;
    dc_ = memory_.Get();
    ::SelectObject(dc_, bitmap_.Get());
    ::SetViewportOrgEx(dc_, -area.left, -area.top, nullptr);
}

CBufferedDC::~CBufferedDC() {
    if (dc_ != target_)
        ::BitBlt(target_, area_.left, area_.top, area_.Width(), area_.Height(), dc_, area_.left, area_.top, SRCCOPY);
}

void PaintParentBackground(CWindowRef control, HDC dc) {
    const CRect area = control.ClientRect();
    const auto brush = reinterpret_cast<HBRUSH>(control.Parent().Send(WM_CTLCOLORSTATIC, dc, control.Handle()));
    ::FillRect(dc, &area, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawThemeParentBackground(control, dc, nullptr);
}
