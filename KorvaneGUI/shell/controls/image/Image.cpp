#include "KorvaneGUI/shell/controls/image/Image.h"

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

bool CImage::Attach(HBITMAP section) {
    *this = {};
    bitmap_.Reset(section);
    BITMAP description{};
    if (!section || !::GetObjectW(section, sizeof description, &description))
        return false;
    width_ = description.bmWidth;
    height_ = description.bmHeight;
    const int rowBytes = (description.bmBitsPixel * width_ + 31) / 32 * 4;
    pitch_ = -rowBytes;
    topRow_ = static_cast<uint8_t*>(description.bmBits) + (height_ - 1) * rowBytes;
    return true;
}

std::span<SPixel> CImage::Row(int y) const {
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
