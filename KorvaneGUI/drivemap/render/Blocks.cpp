#include "KorvaneGUI/drivemap/render/Blocks.h"

#include <algorithm>

#include "KorvaneGUI/drivemap/render/Hsv.h"

namespace GraphicalDriveMap {

namespace {

constexpr int kFullChannel = 255;

struct SGradient {
    SHsv top;
    SHsv bottom;
};

// The shades of a gradient block, as differences from its colour.
constexpr SHsv kOuterTop{0, -11, -21};
constexpr SHsv kOuterBottom{0, -45, -70};
constexpr SGradient kOuterSides{{0, -11, -13}, {0, -41, -67}};
constexpr SHsv kInnerTop{-9, -62, 49};
constexpr SHsv kInnerBottom{-3, 6, 7};
constexpr SGradient kInnerSides{{-8, -9, 21}, {-4, 4, 8}};
constexpr SGradient kFace{{0, 0, 0}, {0, 6, -25}};

SHsv Shifted(SHsv color, SHsv by) {
    return {std::max(color.hue + by.hue, 0), std::max(color.saturation + by.saturation, 0),
            std::max(color.value + by.value, 0)};
}

SHsv Limited(SHsv color) {
    return {color.hue, std::min(color.saturation, kFullChannel), std::min(color.value, kFullChannel)};
}

SGradient Shifted(SHsv color, SGradient by) {
    return {Shifted(color, by.top), Shifted(color, by.bottom)};
}

SGradient Limited(SGradient gradient) {
    return {Limited(gradient.top), Limited(gradient.bottom)};
}

COLORREF Shade(SHsv color, SHsv by) {
    return HsvToRgb(Limited(Shifted(color, by)));
}

// Calls paint(y, colour) for the rows from top to bottom. The last row stops one step short of the end colour.
void ForEachRow(int top, int bottom, SGradient gradient, auto paint) {
    const int rows = bottom - top + 1;
    for (int row = 0; row < rows; ++row) {
        const auto between = [&](int SHsv::*part) {
            return (gradient.top.*part * (rows - row) + gradient.bottom.*part * row) / rows;
        };
        paint(top + row,
              HsvToRgb(Limited(SHsv{between(&SHsv::hue), between(&SHsv::saturation), between(&SHsv::value)})));
    }
}

// Both corners belong to it.
struct SBox {
    int left, top, right, bottom;

    SBox Inner() const { return {left + 1, top + 1, right - 1, bottom - 1}; }
};

void DrawRim(IGraphicsLibFacade& surface, SBox box, COLORREF top, COLORREF bottom, SGradient sides) {
    surface.HLine(box.left, box.top, box.right, top);
    surface.HLine(box.left, box.bottom, box.right, bottom);
    ForEachRow(box.top + 1, box.bottom - 1, sides, [&](int y, COLORREF color) {
        surface.Pixel(box.left, y, color);
        surface.Pixel(box.right, y, color);
    });
}

}  // namespace

void CPlainDriveMapBlock::Draw(int x, int y, IGraphicsLibFacade& surface) const {
    surface.Bar(x, y, x + size_.cx - 1, y + size_.cy - 1, color_);
}

void CGradientDriveMapBlock::Draw(int x, int y, IGraphicsLibFacade& surface) const {
    const SHsv base = RgbToHsv(color_);
    const SBox outer{x, y, x + size_.cx - 1, y + size_.cy - 1};
    const SBox face = outer.Inner().Inner();

    DrawRim(surface, outer, Shade(base, kOuterTop), Shade(base, kOuterBottom), Shifted(base, kOuterSides));
    DrawRim(surface, outer.Inner(), Shade(base, kInnerTop), Shade(base, kInnerBottom), Shifted(base, kInnerSides));
    ForEachRow(face.top, face.bottom, Limited(Shifted(base, kFace)),
               [&](int row, COLORREF color) { surface.HLine(face.left, row, face.right, color); });
}

}  // namespace GraphicalDriveMap
