#pragma once

#include <windows.h>

namespace GraphicalDriveMap {

// Hue in degrees; saturation and value from 0 to 255.
struct SHsv {
    int hue;
    int saturation;
    int value;
};

SHsv RgbToHsv(COLORREF color);
COLORREF HsvToRgb(SHsv color);

}  // namespace GraphicalDriveMap
