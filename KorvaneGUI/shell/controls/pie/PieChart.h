#pragma once

#include "KorvaneGUI/shell/controls/image/Image.h"
#include "KorvaneGUI/shell/controls/pie/SmoothCanvas.h"

struct SSliceColors {
    SRgba fill;
    SRgba outline;
};

// A tilted disc of two slices. The used one starts at the front and runs clockwise; the free one is the rest.
struct SPieChart {
    double usedAngle = 0;  // degrees, below 360
    SSliceColors used;
    SSliceColors free;
    SRgba background;
    double depth = 15;  // the height of the side wall in pixels
};

// Covers the whole of a 32-bit image.
void DrawPieChart(const SPieChart& chart, ATLX::CImage& image);
