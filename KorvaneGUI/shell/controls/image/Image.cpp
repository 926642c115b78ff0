#include "KorvaneGUI/shell/controls/image/Image.h"

#include <cstdlib>

#include "WinKit/ui/WindowRef.h"

namespace ATLX {

bool CImage::Create(int width, int height) {
    constexpr WORD kBitsPerPixel = 32;
    const BITMAPINFO info{{sizeof info.bmiHeader, width, height, 1, kBitsPerPixel, BI_RGB}};
    void* pixels = nullptr;
    const bool hasArea = width > 0 && height > 0;
    return Attach(hasArea ? ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr);
}

bool CImage::Load(int bitmapId) {
    return Attach(static_cast<HBITMAP>(
        ::LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

bool CImage::Attach(HBITMAP bitmap, EOrientation orientation) {
    *this = {};
    bitmap_.Reset(bitmap);
    DIBSECTION section{};
    const int described = bitmap ? ::GetObjectW(bitmap, sizeof section, &section) : 0;
    if (described < static_cast<int>(sizeof section.dsBm))
        return false;
    const BITMAP& description = section.dsBm;
    width_ = description.bmWidth;
    height_ = std::abs(description.bmHeight);
    bitsPerPixel_ = description.bmBitsPixel;
    // A device-dependent bitmap's memory belongs to the driver.
    if (described != static_cast<int>(sizeof section) || !description.bmBits)
        return true;
    const bool topDown =
        orientation == EOrientation::AsBitmapSays ? section.dsBmih.biHeight < 0 : orientation == EOrientation::TopDown;
    const int rowBytes = (bitsPerPixel_ * width_ + 31) / 32 * 4;
    pitch_ = topDown ? rowBytes : -rowBytes;
    topRow_ = static_cast<uint8_t*>(description.bmBits) + (topDown ? 0 : (height_ - 1) * rowBytes);
    return true;
}

std::span<SPixel> CImage::Row(int y) const {
    constexpr int kPixelBits = 32;
    if (!topRow_ || bitsPerPixel_ != kPixelBits || y < 0 || y >= height_)
        return {};
    return {reinterpret_cast<SPixel*>(topRow_ + y * pitch_), static_cast<size_t>(width_)};
}

void CImage::Draw(HDC dc, POINT corner) const {
    ::BitBlt(dc, corner.x, corner.y, width_, height_, CImageDC(*this), 0, 0, SRCCOPY);
}

void CImage::AlphaBlendDraw(HDC dc, POINT corner) const {
    constexpr BLENDFUNCTION kByPixel{AC_SRC_OVER, 0, UINT8_MAX, AC_SRC_ALPHA};
    ::AlphaBlend(dc, corner.x, corner.y, width_, height_, CImageDC(*this), 0, 0, width_, height_, kByPixel);
}

void CImage::DrawTranslucent(HDC dc, const CRect& area, uint8_t opacity) const {
    ::AlphaBlend(dc, area.left, area.top, area.Width(), area.Height(), CImageDC(*this), area.left, area.top,
                 area.Width(), area.Height(), {AC_SRC_OVER, 0, opacity, 0});
}

void CImage::DrawTransparent(HDC dc, POINT corner, const CRect& source, COLORREF transparent) const {
    ::TransparentBlt(dc, corner.x, corner.y, source.Width(), source.Height(), CImageDC(*this), source.left, source.top,
                     source.Width(), source.Height(), transparent);
}

CImageDC::CImageDC(const CImage& image) : CDCRef(::CreateCompatibleDC(nullptr)), owner_(dc_) {
    ::SelectObject(dc_, image.Bitmap());
}

}  // namespace ATLX
