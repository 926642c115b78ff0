#include "KorvaneGUI/drivemap/render/Hsv.h"

#include <algorithm>

namespace GraphicalDriveMap {

namespace {

constexpr double kFullChannel = 255;
constexpr double kDegreesPerSector = 60;
constexpr double kGreenHue = 120;
constexpr double kBlueHue = 240;
constexpr double kFullCircle = 360;

COLORREF FromFractions(double red, double green, double blue) {
    const auto channel = [](double fraction) { return static_cast<int>(fraction * kFullChannel); };
    return RGB(channel(red), channel(green), channel(blue));
}

}  // namespace

SHsv RgbToHsv(COLORREF color) {
    const int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    const auto [lowest, value] = std::minmax({red, green, blue});
    if (lowest == value)
        return {0, 0, value};

    const double spread = value - lowest;
    const auto degrees = [spread](int difference) { return difference * kDegreesPerSector / spread; };
    double hue = 0;
    if (value == red)
        hue = degrees(green - blue) + (green < blue ? kFullCircle : 0);
    else if (value == green)
        hue = degrees(blue - red) + kGreenHue;
    else
        hue = degrees(red - green) + kBlueHue;
    return {static_cast<int>(hue), static_cast<int>(spread * kFullChannel / value), value};
}

COLORREF HsvToRgb(SHsv color) {
    if (color.saturation == 0)
        return RGB(color.value, color.value, color.value);

    const int sector = static_cast<int>(color.hue / kDegreesPerSector);
    const double withinSector = color.hue / kDegreesPerSector - sector;
    const double saturation = color.saturation / kFullChannel;
    const double high = color.value / kFullChannel;
    const double low = high * (1 - saturation);
    const double falling = high * (1 - withinSector * saturation);
    const double rising = high * (1 - (1 - withinSector) * saturation);
    switch (sector) {
    case 0:
        return FromFractions(high, rising, low);
    case 1:
        return FromFractions(falling, high, low);
    case 2:
        return FromFractions(low, high, rising);
    case 3:
        return FromFractions(low, falling, high);
    case 4:
        return FromFractions(rising, low, high);
    default:
        return FromFractions(high, low, falling);
    }
}

}  // namespace GraphicalDriveMap
