#include "KorvaneGUI/drivemap/render/AggGraphicsLib.h"

namespace GraphicalDriveMap {

namespace {

constexpr int kBytesPerPixel = 4;

agg::rgba8 Opaque(COLORREF color) {
    return {GetRValue(color), GetGValue(color), GetBValue(color)};
}

}  // namespace

CAggGraphicsLib::CAggGraphicsLib(HDC target, CSize size) : target_(target), memory_(::CreateCompatibleDC(target)) {
    const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, kBytesPerPixel * 8, BI_RGB}};
    void* bits = nullptr;
    if (memory_ && size.cx > 0 && size.cy > 0)
        bitmap_.Reset(::CreateDIBSection(target, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap_) {
        ::SelectObject(memory_.Get(), bitmap_.Get());
        ::BitBlt(memory_.Get(), 0, 0, size.cx, size.cy, target, 0, 0, SRCCOPY);
        // GDI may still be holding the copy back, and would lay it over what is drawn next.
        ::GdiFlush();
        // The bitmap's rows are stored from the bottom up.
        buffer_.attach(static_cast<agg::int8u*>(bits), size.cx, size.cy, -kBytesPerPixel * size.cx);
    }
    renderer_.reset_clipping(bool{bitmap_});
}

void CAggGraphicsLib::HLine(int x1, int y, int x2, COLORREF color) {
    renderer_.copy_hline(x1, y, x2, Opaque(color));
}

void CAggGraphicsLib::VLine(int x, int y1, int y2, COLORREF color) {
    renderer_.copy_vline(x, y1, y2, Opaque(color));
}

void CAggGraphicsLib::Pixel(int x, int y, COLORREF color) {
    renderer_.copy_pixel(x, y, Opaque(color));
}

void CAggGraphicsLib::Bar(int x1, int y1, int x2, int y2, COLORREF color) {
    renderer_.copy_bar(x1, y1, x2, y2, Opaque(color));
}

void CAggGraphicsLib::Flush() {
    ::BitBlt(target_, 0, 0, buffer_.width(), buffer_.height(), memory_.Get(), 0, 0, SRCCOPY);
}

}  // namespace GraphicalDriveMap
