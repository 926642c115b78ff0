#include <algorithm>
#include <cstdlib>

#include "KorvaneGUI/res/images/ImageIds.h"
#include "KorvaneGUI/shell/controls/image/ImageFilters.h"
#include "KorvaneGUI/shell/controls/pie/PieChart.h"
#include "tests/support/Test.h"

namespace {

ATLX::CImage MakeImage(int width, int height) {
    ATLX::CImage image;
    REQUIRE(image.Create(width, height));
    return image;
}

COLORREF ColorAt(const ATLX::CImage& image, int x, int y) {
    return ::GetPixel(ATLX::CImageDC(image), x, y);
}

}  // namespace

TEST_CASE("the used slice runs clockwise from the front, with its wall below the front rim") {
    constexpr COLORREF kUsed = RGB(255, 0, 0), kFree = RGB(0, 0, 255), kPage = RGB(255, 255, 255);
    const struct {
        double angle;
        COLORREF frontLeft, backLeft, backRight, frontRight;
    } cases[] = {
        {0, kFree, kFree, kFree, kFree},   {90, kUsed, kFree, kFree, kFree},    {180, kUsed, kUsed, kFree, kFree},
        {270, kUsed, kUsed, kUsed, kFree}, {359.5, kUsed, kUsed, kUsed, kUsed},
    };
    for (const auto& c : cases) {
        CAPTURE(c.angle);
        // The top face is centred on (102, 52), with radii of 100 and 50.
        ATLX::CImage image = MakeImage(204, 114);
        DrawPieChart({c.angle, {{255, 0, 0, 255}, {0, 0, 0, 255}}, {{0, 0, 255, 255}, {}}, {255, 255, 255, 255}, 10},
                     image);
        CHECK(ColorAt(image, 62, 77) == c.frontLeft);
        CHECK(ColorAt(image, 62, 27) == c.backLeft);
        CHECK(ColorAt(image, 142, 27) == c.backRight);
        CHECK(ColorAt(image, 142, 77) == c.frontRight);
        CHECK(ColorAt(image, 72, 105) == c.frontLeft);
        CHECK(ColorAt(image, 132, 105) == c.frontRight);
        CHECK(ColorAt(image, 10, 10) == kPage);
        CHECK(ColorAt(image, 10, 110) == kPage);
    }
}

TEST_CASE("resampling keeps an image of the same size, and averages detail that a smaller one cannot hold") {
    ATLX::CImage stripes = MakeImage(16, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x)
            stripes.Row(y)[x] = {static_cast<uint8_t>(x % 2 * 200), static_cast<uint8_t>(y * 60), 77, 255};
    }

    ATLX::CImage same = MakeImage(16, 4);
    ResampleImage(stripes, same);
    const auto alike = [](SPixel a, SPixel b) { return std::abs(a.blue - b.blue) + std::abs(a.green - b.green) <= 2; };
    for (int y = 0; y < 4; ++y)
        CHECK(std::ranges::equal(stripes.Row(y), same.Row(y), alike));

    ATLX::CImage half = MakeImage(8, 4);
    ResampleImage(stripes, half);
    CHECK(alike(half.Row(3)[4], {100, 180}));
    CHECK(half.Row(0)[0].red >= 76);
}

TEST_CASE("the logo keeps its alpha, so that its corners let the background through") {
    ATLX::CImage logo;
    REQUIRE(logo.Load(IDB_LOGO));
    logo.Row(0)[1] = {200, 100, 50, 0};
    logo.Row(0)[2] = {200, 100, 50, 128};
    PremultiplyAlpha(logo);

    ATLX::CImage page = MakeImage(128, 128);
    ATLX::CImageDC(page).Fill({0, 0, 128, 128}, RGB(0, 0, 100));
    logo.AlphaBlendDraw(ATLX::CImageDC(page), {});
    CHECK(ColorAt(page, 0, 0) == RGB(0, 0, 100));
    CHECK(ColorAt(page, 1, 0) == RGB(0, 0, 100));
    CHECK(ColorAt(page, 2, 0) == RGB(25, 50, 150));
    CHECK(GetRValue(ColorAt(page, 32, 32)) > 200);
}

TEST_CASE("an attached bitmap's rows are counted from the top, and only 32-bit sections give their pixels") {
    constexpr COLORREF kMark = RGB(10, 20, 30);
    const auto section = [](int height, WORD bits) {
        const BITMAPINFO info{{sizeof info.bmiHeader, 3, height, 1, bits, BI_RGB}};
        void* pixels = nullptr;
        return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    };
    const struct {
        const char* kind;
        HBITMAP bitmap;
        ATLX::CImage::EOrientation orientation;
        bool hasPixels;
    } cases[] = {
        {"bottom-up", section(2, 32), ATLX::CImage::EOrientation::AsBitmapSays, true},
        // Not every system keeps the sign of the height for GetObject to tell.
        {"top-down", section(-2, 32), ATLX::CImage::EOrientation::TopDown, true},
        {"24 bits", section(-2, 24), ATLX::CImage::EOrientation::AsBitmapSays, false},
        {"device-dependent", ::CreateBitmap(3, 2, 1, 32, nullptr), ATLX::CImage::EOrientation::AsBitmapSays, false},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.kind});
        ATLX::CImage image;
        REQUIRE(image.Attach(c.bitmap, c.orientation));
        CHECK(image.Width() == 3);
        CHECK(image.Height() == 2);
        CHECK(image.Row(0).empty() == !c.hasPixels);
        CHECK(image.Row(2).empty());
        if (!c.hasPixels)
            continue;
        ::SetPixel(ATLX::CImageDC(image), 1, 0, kMark);
        ::GdiFlush();
        const SPixel top = image.Row(0)[1];
        CHECK(RGB(top.red, top.green, top.blue) == kMark);
        CHECK(image.Row(1)[1].red == 0);
    }
}

TEST_CASE("a created image lays its rows bottom-up in memory, or top-down for a negative height") {
    constexpr COLORREF kMark = RGB(10, 20, 30);
    for (const int height : {2, -2}) {
        CAPTURE(height);
        ATLX::CImage image = MakeImage(3, height);
        CHECK(image.Height() == 2);
        CHECK(image.HasAlpha());
        CHECK((image.Pitch() > 0) == (height < 0));
        ::SetPixel(ATLX::CImageDC(image), 1, 0, kMark);
        ::GdiFlush();
        const SPixel top = image.Row(0)[1];
        CHECK(RGB(top.red, top.green, top.blue) == kMark);
        CHECK(image.Row(1)[1].red == 0);
    }
}

TEST_CASE("an image is drawn by its alpha only when it is known to have one, and stretched to the size asked") {
    constexpr COLORREF kPage = RGB(200, 0, 0);
    const auto drawnOnPage = [&](const ATLX::CImage& image, int width, int height) {
        ATLX::CImage page = MakeImage(8, 4);
        ATLX::CImageDC(page).Fill({0, 0, 8, 4}, kPage);
        CHECK(image.AlphaBlendDraw(ATLX::CImageDC(page), 0, 0, width, height, image.Width(), image.Height()));
        return page;
    };

    // A bitmap that comes from elsewhere may leave its fourth byte empty, and would vanish if that were its alpha.
    ATLX::CImage created = MakeImage(2, 1);
    created.Row(0)[0] = {0, 0, 0, 0};
    created.Row(0)[1] = {255, 0, 0, 255};
    ATLX::CImage attached;
    REQUIRE(
        attached.Attach(static_cast<HBITMAP>(::CopyImage(created.Bitmap(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))));
    const struct {
        const char* kind;
        const ATLX::CImage& image;
        COLORREF left;
    } cases[] = {{"created", created, kPage}, {"attached", attached, RGB(0, 0, 0)}};
    for (const auto& c : cases) {
        INFO(std::string{c.kind});
        const ATLX::CImage page = drawnOnPage(c.image, 8, 4);
        CHECK(ColorAt(page, 1, 1) == c.left);
        CHECK(ColorAt(page, 3, 3) == c.left);
        CHECK(ColorAt(page, 6, 2) == RGB(0, 0, 255));
    }
    CHECK(ColorAt(drawnOnPage(attached, 2, 1), 6, 2) == kPage);
}

TEST_CASE("an image that is being drawn on can be drawn on again from within, and is let go by the last") {
    constexpr COLORREF kMark = RGB(10, 20, 30);
    ATLX::CImage image = MakeImage(2, 2);
    {
        const ATLX::CImageDC outer(image);
        ::SetPixel(ATLX::CImageDC(image), 1, 1, kMark);
        CHECK(::GetPixel(outer, 1, 1) == kMark);
        ::SetTextColor(outer, kMark);
        ::SetBkMode(outer, TRANSPARENT);
    }
    // What one drawing leaves in a DC is not the next one's to find.
    for (int drawing = 0; drawing < 5; ++drawing) {
        const ATLX::CImage other = MakeImage(1, 1);
        const ATLX::CImageDC next(other);
        CHECK(::GetTextColor(next) == RGB(0, 0, 0));
        CHECK(::GetBkMode(next) == OPAQUE);
    }
    const MemoryDCHandle elsewhere{::CreateCompatibleDC(nullptr)};
    CHECK(::SelectObject(elsewhere.Get(), image.Bitmap()) != nullptr);
    CHECK(::GetPixel(elsewhere.Get(), 1, 1) == kMark);
}

TEST_CASE("a colour-keyed bitmap gives a mask of its magenta pixels, which turn black") {
    constexpr COLORREF kMagenta = RGB(255, 0, 255), kGreen = RGB(0, 160, 0);
    ATLX::CImage image = MakeImage(2, 1);
    ::SetPixel(ATLX::CImageDC(image), 0, 0, kMagenta);
    ::SetPixel(ATLX::CImageDC(image), 1, 0, kGreen);
    ATLX::CImage mask;
    REQUIRE(mask.Attach(CreateMaskBitmap(image.Bitmap())));
    CHECK(mask.BitsPerPixel() == 1);
    CHECK(ColorAt(mask, 0, 0) == RGB(255, 255, 255));
    CHECK(ColorAt(mask, 1, 0) == RGB(0, 0, 0));
    CHECK(ColorAt(image, 0, 0) == RGB(0, 0, 0));
    CHECK(ColorAt(image, 1, 0) == kGreen);
}
