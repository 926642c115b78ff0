#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneGUI/shell/controls/image/Image.h"

// Prepares a 32-bit image for AlphaBlendDraw.
void PremultiplyAlpha(ATLX::CImage& image);

// Scales one 32-bit image to the size of another, with a Lanczos filter of radius 2.
void ResampleImage(const ATLX::CImage& source, ATLX::CImage& destination);

// The background of the tab view's pages.
inline COLORREF PageColor() {
    return ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

// What a translucent colour looks like on a page.
COLORREF BlendWithBackground(uint8_t alpha, COLORREF color);
