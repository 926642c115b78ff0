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
    static constexpr COLORREF kNoTransparentColor = CLR_INVALID;

    // 32 bits a pixel; a negative height lays the rows top-down in memory, a positive one bottom-up. Both leave the
    // image empty when they fail. What they make has an alpha channel; the program's
    // own pictures of 32 bits have one too.
    bool Create(int width, int height);
    bool Load(int bitmapId);
    // Takes the bitmap over. Only a DIB section has pixels to reach; any other bitmap can only be drawn. Nothing is
    // known of an alpha channel, nor of a transparent colour.
    bool Attach(HBITMAP bitmap, EOrientation orientation = EOrientation::AsBitmapSays);

    HBITMAP Bitmap() const { return bitmap_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The bytes from one row to the one below it, which lies lower in memory.
    int Pitch() const { return pitch_; }

    int BitsPerPixel() const { return bitsPerPixel_; }
    // Counted from the top. Empty outside the image, and for any but a 32-bit DIB section.
    std::span<SPixel> Row(int y) const;

    bool HasAlpha() const { return hasAlpha_; }
    COLORREF TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(COLORREF color) { transparentColor_ = color; }

    void Draw(HDC dc, POINT corner) const;
    // By each pixel's own alpha, which has to be premultiplied, when the image has one; else opaque. The whole image,
    // of the source size, is stretched over the area.
    bool AlphaBlendDraw(HDC dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight) const;
    bool AlphaBlendDraw(HDC dc, POINT corner) const {
        return AlphaBlendDraw(dc, corner.x, corner.y, width_, height_, width_, height_);
    }
    // An area of the image over the same area of dc.
    void DrawTranslucent(HDC dc, const CRect& area, uint8_t opacity) const;
    void DrawTransparent(HDC dc, POINT corner, const CRect& source, COLORREF transparent) const;

private:
    friend class CImageDC;

    // The image's own memory DC, for as long as a selection lasts. Selections nest, and share it.
    HDC Select() const;
    void Deselect() const;

    BitmapHandle bitmap_;
    uint8_t* topRow_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    int bitsPerPixel_ = 0;
    bool isDibSection_ = false;
    bool hasAlpha_ = false;
    COLORREF transparentColor_ = kNoTransparentColor;
    mutable HDC dc_ = nullptr;
    mutable int selections_ = 0;
    mutable HGDIOBJ previousBitmap_ = nullptr;
};

// Draws on an image, or from it.
class CImageDC : public CDCRef {
public:
    explicit CImageDC(const CImage& image) : CDCRef(image.Select()), image_(image) {}
    CImageDC(const CImageDC&) = delete;
    CImageDC& operator=(const CImageDC&) = delete;
    ~CImageDC() { image_.Deselect(); }

private:
    const CImage& image_;
};

}  // namespace ATLX

// A monochrome mask of a bitmap, white where it is magenta and black elsewhere; the magenta pixels of the bitmap turn
// black, so that the bitmap can be laid over the mask. The caller owns the mask.
HBITMAP CreateMaskBitmap(HBITMAP bitmap);
