#include "KorvaneGUI/shell/controls/image/Image.h"

#include <atomic>
#include <cstdlib>
#include <utility>

#include "WinKit/ui/WindowRef.h"

namespace {

constexpr int kPixelBits = 32;

// Memory DCs that drawing borrows and gives back, so that it does not make one each time. Shared by all images.
class CDCCache {
public:
    static HDC Take() {
        for (auto& slot : slots_) {
            if (const HDC dc = slot.exchange(nullptr))
                return dc;
        }
        return ::CreateCompatibleDC(nullptr);
    }

    // A DC that finds no free slot is deleted.
    static void GiveBack(HDC dc) {
        for (auto& slot : slots_) {
            HDC free = nullptr;
            if (slot.compare_exchange_strong(free, dc))
                return;
        }
        ::DeleteDC(dc);
    }

private:
    static inline std::atomic<HDC> slots_[4] = {};
};

}  // namespace

namespace ATLX {

bool CImage::Create(int width, int height) {
    const BITMAPINFO info{{sizeof info.bmiHeader, width, height, 1, kPixelBits, BI_RGB}};
    void* pixels = nullptr;
    const bool hasArea = width > 0 && height != 0;
    // Said outright, since not every system tells from the bitmap which way its rows run.
    const EOrientation orientation = height < 0 ? EOrientation::TopDown : EOrientation::BottomUp;
    const bool made = Attach(
        hasArea ? ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr, orientation);
    hasAlpha_ = made;
    return made;
}

bool CImage::Load(int bitmapId) {
    const bool loaded = Attach(static_cast<HBITMAP>(
        ::LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    hasAlpha_ = loaded && bitsPerPixel_ == kPixelBits;
    return loaded;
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
    isDibSection_ = described == static_cast<int>(sizeof section) && description.bmBits;
    if (!isDibSection_)
        return true;
    const bool topDown =
        orientation == EOrientation::AsBitmapSays ? section.dsBmih.biHeight < 0 : orientation == EOrientation::TopDown;
    const int rowBytes = (bitsPerPixel_ * width_ + 31) / 32 * 4;
    pitch_ = topDown ? rowBytes : -rowBytes;
    topRow_ = static_cast<uint8_t*>(description.bmBits) + (topDown ? 0 : (height_ - 1) * rowBytes);
    return true;
}

std::span<SPixel> CImage::Row(int y) const {
    if (!topRow_ || bitsPerPixel_ != kPixelBits || y < 0 || y >= height_)
        return {};
    return {reinterpret_cast<SPixel*>(topRow_ + y * pitch_), static_cast<size_t>(width_)};
}

void CImage::Draw(HDC dc, POINT corner) const {
    ::BitBlt(dc, corner.x, corner.y, width_, height_, CImageDC(*this), 0, 0, SRCCOPY);
}

bool CImage::AlphaBlendDraw(HDC dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight) const {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, UINT8_MAX, static_cast<BYTE>(hasAlpha_ ? AC_SRC_ALPHA : 0)};
    return ::AlphaBlend(dc, x, y, width, height, CImageDC(*this), 0, 0, sourceWidth, sourceHeight, blend);
}

void CImage::DrawTranslucent(HDC dc, const CRect& area, uint8_t opacity) const {
    ::AlphaBlend(dc, area.left, area.top, area.Width(), area.Height(), CImageDC(*this), area.left, area.top,
                 area.Width(), area.Height(), {AC_SRC_OVER, 0, opacity, 0});
}

void CImage::DrawTransparent(HDC dc, POINT corner, const CRect& source, COLORREF transparent) const {
    ::TransparentBlt(dc, corner.x, corner.y, source.Width(), source.Height(), CImageDC(*this), source.left, source.top,
                     source.Width(), source.Height(), transparent);
}

// A borrowed DC goes back as it came, whatever colours or modes its user left in it.
HDC CImage::Select() const {
    if (selections_++ == 0) {
        dc_ = CDCCache::Take();
        ::SaveDC(dc_);
        previousBitmap_ = ::SelectObject(dc_, Bitmap());
    }
    return dc_;
}

void CImage::Deselect() const {
    if (--selections_ > 0)
        return;
    ::SelectObject(dc_, previousBitmap_);
    ::RestoreDC(dc_, -1);
    CDCCache::GiveBack(std::exchange(dc_, nullptr));
}

}  // namespace ATLX

// The bitmap's DC gives the magenta pixels the background colour when copied to one bit, and turns the mask's white
// back into magenta when it is copied onto the bitmap, which the exclusive or then makes black.
HBITMAP CreateMaskBitmap(HBITMAP bitmap) {
    BITMAP description{};
    if (!::GetObjectW(bitmap, sizeof description, &description))
        return nullptr;
    const HBITMAP mask = ::CreateBitmap(description.bmWidth, description.bmHeight, 1, 1, nullptr);
    if (!mask)
        return nullptr;
    const MemoryDCHandle source{::CreateCompatibleDC(nullptr)}, target{::CreateCompatibleDC(nullptr)};
    const CSelection sourceBitmap{source.Get(), bitmap}, maskBitmap{target.Get(), mask};
    ::SetBkColor(source.Get(), RGB(255, 0, 255));
    ::BitBlt(target.Get(), 0, 0, description.bmWidth, description.bmHeight, source.Get(), 0, 0, SRCCOPY);
    ::SetTextColor(source.Get(), RGB(0, 0, 0));
    ::BitBlt(source.Get(), 0, 0, description.bmWidth, description.bmHeight, target.Get(), 0, 0, SRCINVERT);
    return mask;
}
