#include "WinKit/ui/Gdi.h"

#include <cmath>

#include "WinKit/ui/DeviceContext.h"

namespace {

double ScreenScale(int capability) {
    constexpr double kDesignDpi = 96;
    return ::GetDeviceCaps(CClientDC(nullptr), capability) / kDesignDpi;
}

}  // namespace

LOGFONTW DescribeFont(HFONT font) {
    LOGFONTW description{};
    ::GetObjectW(font ? font : DefaultGuiFont(), sizeof description, &description);
    return description;
}

IconHandle LoadIconResource(int id, CSize size) {
    const HANDLE icon = ::LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(id), IMAGE_ICON, size.cx, size.cy, 0);
    return IconHandle{static_cast<HICON>(icon)};
}

double ScreenScaleX() {
    static const double scale = ScreenScale(LOGPIXELSX);
    return scale;
}

double ScreenScaleY() {
    static const double scale = ScreenScale(LOGPIXELSY);
    return scale;
}

int ScaleX(int length) {
    return static_cast<int>(length * ScreenScaleX());
}

int ScaleY(int length) {
    return static_cast<int>(length * ScreenScaleY());
}
