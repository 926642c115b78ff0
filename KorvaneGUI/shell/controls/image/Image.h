#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "WinKit/ui/DeviceContext.h"
#include "WinKit/ui/Gdi.h"

struct SPixel {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;
};

namespace ATLX {

// A bitmap whose pixels can be both computed and drawn on with GDI. An empty one draws nothing.
class CImage {
public:
    enum class EOrientation { AsBitmapSays, TopDown, BottomUp };

    // 32 bits a pixel. Both leave the image empty when they fail.
    bool Create(int width, int height);
    bool Load(int bitmapId);
    // Takes the bitmap over. Only a DIB section has pixels to reach; any other bitmap can only be drawn.
    bool Attach(HBITMAP bitmap, EOrientation orientation = EOrientation::AsBitmapSays);

    HBITMAP Bitmap() const { return bitmap_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The bytes from one row to the one below it, which lies lower in memory.
    int Pitch() const { return pitch_; }

    int BitsPerPixel() const { return bitsPerPixel_; }
    // Counted from the top. Empty outside the image, and for any but a 32-bit DIB section.
    std::span<SPixel> Row(int y) const;

    void Draw(HDC dc, POINT corner) const;
    // By each pixel's own alpha, which has to be premultiplied.
    void AlphaBlendDraw(HDC dc, POINT corner) const;
    // An area of the image over the same area of dc.
    void DrawTranslucent(HDC dc, const CRect& area, uint8_t opacity) const;
    void DrawTransparent(HDC dc, POINT corner, const CRect& source, COLORREF transparent) const;

private:
    BitmapHandle bitmap_;
    uint8_t* topRow_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    int bitsPerPixel_ = 0;
};

// Draws on an image, or from it.
class CImageDC : public CDCRef {
public:
    explicit CImageDC(const CImage& image);

private:
    MemoryDCHandle owner_;
};

}  // namespace ATLX
