#include <map>
#include <string>
#include <vector>

#include "KorvaneGUI/drivemap/render/AggGraphicsLib.h"
#include "KorvaneGUI/drivemap/render/BasicRenderer.h"
#include "KorvaneGUI/drivemap/render/Hsv.h"
#include "WinKit/ui/DeviceContext.h"
#include "tests/support/Test.h"

using namespace GraphicalDriveMap;

namespace {

using Picture = std::vector<std::string>;

constexpr COLORREF kPaper = RGB(9, 8, 7), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

class CCanvas {
public:
    explicit CCanvas(CSize size) : size_(size) {
        const BITMAPINFO format{{sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, 32, BI_RGB}};
        bitmap_.Reset(::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, nullptr, nullptr, 0));
        ::SelectObject(Dc(), bitmap_.Get());
        CDCRef(Dc()).Fill({CPoint(), size}, kPaper);
    }

    HDC Dc() const { return dc_.Get(); }
    COLORREF At(int x, int y) const { return ::GetPixel(Dc(), x, y); }

    Picture Read() const {
        const std::map<COLORREF, char> letters{{kPaper, '.'}, {kBlack, '#'}, {kRed, 'r'}, {kBlue, 'b'}};
        Picture rows(size_.cy);
        for (int y = 0; y < size_.cy; ++y) {
            for (int x = 0; x < size_.cx; ++x)
                rows[y] += letters.contains(At(x, y)) ? letters.at(At(x, y)) : '?';
        }
        return rows;
    }

private:
    CSize size_;
    BitmapHandle bitmap_;
    MemoryDCHandle dc_{::CreateCompatibleDC(nullptr)};
};

struct SFixedBlocks : IDataProvider {
    explicit SFixedBlocks(DisplayBlocks blocks) : blocks(std::move(blocks)) {}
    DisplayBlocks GetBlocks() const override { return blocks; }

    DisplayBlocks blocks;
};

std::shared_ptr<IColorStorage> PureColors() {
    const auto colors = std::make_shared<CDriveMapColorStorage>();
    colors->UseScheme(CDriveMapColorStorage::EScheme::Original);
    return std::make_shared<CBasicColorStorage>(colors);
}

// Four columns and three rows of blocks of 2 by 1 pixels, and a strip on the right that is too narrow for a fifth.
constexpr CSize kMapSize{15, 8};

CBasicRenderer SmallMap(DisplayBlocks blocks) {
    CBasicRenderer renderer;
    renderer.SetRect({CPoint(40, 30), kMapSize});
    renderer.SetBlockFactory(std::make_shared<CPlainDriveMapBlockFactory>(2, 1));
    renderer.SetColorStorage(PureColors());
    renderer.SetDataProvider(std::make_shared<SFixedBlocks>(std::move(blocks)));
    return renderer;
}

Picture Paint(const CBasicRenderer& renderer) {
    const CCanvas canvas{kMapSize};
    renderer.Render(canvas.Dc());
    return canvas.Read();
}

}  // namespace

TEST_CASE("a bar wraps at the end of its row, and the next one follows it") {
    const auto renderer =
        SmallMap({{3, EBlockState::Fragmented}, {6, EBlockState::NotFragmented}, {1, EBlockState::Fragmented}});
    CHECK(Paint(renderer) == Picture{
                                 "...............",
                                 "...............",
                                 "..rrrrrrrr.bb..",
                                 "...............",
                                 "..bbbbbbbbbbb..",
                                 "...............",
                                 "..bb.rr........",
                                 "...............",
                             });
}

TEST_CASE("the legend's blocks and the one under the mouse are framed") {
    auto renderer = SmallMap(
        {{3, EBlockState::Fragmented}, {.count = 2, .state = EBlockState::NotFragmented, .legendMatch = true}});
    renderer.SetHoverPoint(CPoint(8, 6));
    CHECK(Paint(renderer) == Picture{
                                 "...............",
                                 "..........####.",
                                 "..rrrrrrrr#bb#.",
                                 ".####.....####.",
                                 ".#bb#..........",
                                 ".####..####....",
                                 ".......#..#....",
                                 ".......####....",
                             });
}

TEST_CASE("a point belongs to the cell that it lies in, and to none beside the grid") {
    const auto renderer = SmallMap({});
    const std::pair<CPoint, int> cases[] = {
        {{0, 0}, 0}, {{3, 2}, 0}, {{4, 2}, 1}, {{3, 3}, 4}, {{12, 6}, 11}, {{13, 2}, -1}, {{3, 7}, -1}, {{-9, 3}, -1},
    };
    for (const auto& [point, block] : cases)
        CHECK(renderer.HitTest(point) == block);
}

TEST_CASE("without room or without a style there are no cells, and nothing is drawn") {
    auto renderer = SmallMap({{1, EBlockState::Fragmented}});
    SUBCASE("no room") {
        renderer.SetRect({4, 2, -40, -20});
    }
    SUBCASE("no style") {
        renderer.SetBlockFactory(nullptr);
    }
    CHECK(renderer.GetColumns() == 0);
    CHECK(renderer.GetRows() == 0);
    CHECK(renderer.HitTest({0, 0}) == kNoBlock);
    CHECK(Paint(renderer) == CCanvas(kMapSize).Read());
}

TEST_CASE("the surface clips, and takes the ends of a line in either order") {
    const CCanvas canvas{{4, 3}};
    for (const CSize size : {CSize(0, 0), CSize(3, 3)}) {
        CAggGraphicsLib surface{canvas.Dc(), size};
        surface.HLine(9, 0, 1, kRed);
        surface.VLine(0, 9, -9, kBlue);
        surface.Bar(9, 9, 2, 2, kBlack);
        surface.Pixel(3, 1, kRed);
        surface.Flush();
    }
    CHECK(canvas.Read() == Picture{"brr.", "b...", "b.#."});
}

TEST_CASE("a gradient block has two rims and a face, each in its own shades") {
    const CCanvas canvas{{11, 11}};
    CAggGraphicsLib surface{canvas.Dc(), {11, 11}};
    CGradientDriveMapBlock({10, 10}, RGB(93, 138, 183)).Draw(0, 0, surface);
    surface.Flush();

    const std::pair<CPoint, COLORREF> pixels[] = {
        {{0, 0}, RGB(89, 125, 162)},
        {{9, 9}, RGB(77, 95, 113)},
        {{0, 1}, RGB(94, 131, 170)},
        {{9, 8}, RGB(80, 101, 122)},
        {{1, 1}, RGB(174, 211, 232)},
        {{8, 8}, RGB(92, 146, 190)},
        {{1, 7}, RGB(97, 153, 193)},
        {{2, 2}, RGB(93, 138, 183)},
        {{7, 7}, RGB(79, 120, 162)},
        {{10, 5}, kPaper},
        {{5, 10}, kPaper},
    };
    // The last bit of a channel depends on the precision of the processor's arithmetic.
    for (const auto& [point, expected] : pixels) {
        const COLORREF color = canvas.At(point.x, point.y);
        CAPTURE(point.x);
        CAPTURE(point.y);
        for (const int shift : {0, 8, 16})
            CHECK(std::abs(BYTE(color >> shift) - BYTE(expected >> shift)) <= 1);
    }
}

TEST_CASE("colours convert to hue, saturation and value and back, all round the circle") {
    const std::pair<COLORREF, SHsv> cases[] = {
        {kRed, {0, 255, 255}},
        {RGB(255, 127, 0), {30, 255, 255}},
        {RGB(127, 255, 0), {90, 255, 255}},
        {RGB(0, 255, 0), {120, 255, 255}},
        {RGB(0, 127, 255), {210, 255, 255}},
        {RGB(127, 0, 255), {270, 255, 255}},
        {RGB(255, 0, 127), {330, 255, 255}},
        {RGB(128, 128, 128), {0, 0, 128}},
        {kBlack, {0, 0, 0}},
    };
    for (const auto& [rgb, hsv] : cases) {
        CAPTURE(hsv.hue);
        CHECK(HsvToRgb(hsv) == rgb);
        const SHsv converted = RgbToHsv(rgb);
        CHECK(std::abs(converted.hue - hsv.hue) <= 1);
        CHECK(converted.saturation == hsv.saturation);
        CHECK(converted.value == hsv.value);
    }
}

TEST_CASE("a highlighted file lends a block its colour; grey and fading change whatever colour it has") {
    const auto basic = PureColors();
    CHECK(basic->GetColor({.state = EBlockState::Highlighted}) == RGB(255, 255, 255));
    CHECK(basic->GetColor({.state = EBlockState::Fragmented, .fileListHighlight = true}) == kBlue);
    CHECK(basic->GetColor({.state = EBlockState::NotFragmented, .fragmented = true, .searchHighlight = true}) == kRed);

    CHECK(CGrayscaleColorStorageDecorator(basic).GetColor({.state = EBlockState::Fragmented}) == RGB(85, 85, 85));

    const CFadingColorStorageDecorator fading{basic};
    CHECK(fading.GetColor({.state = EBlockState::PageFile}) == RGB(208, 176, 0));
    CHECK(fading.GetColor({.state = EBlockState::PageFile, .faded = true}) == RGB(243, 235, 191));
}
