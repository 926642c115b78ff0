#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KorvaneGUI/shell/controls/image/Image.h"

struct SRgba {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

struct SVertex {
    double x;
    double y;
};

// The corners of a closed shape; two make a line.
using Outline = std::vector<SVertex>;

// Draws anti-aliased, translucent shapes on a 32-bit image.
class CSmoothCanvas {
public:
    explicit CSmoothCanvas(ATLX::CImage& image);
    ~CSmoothCanvas();

    void Clear(SRgba color);
    void Fill(const Outline& outline, SRgba color);

    // The line is one pixel wide.
    void Stroke(const Outline& outline, SRgba color);

private:
    struct SPipeline;
    std::unique_ptr<SPipeline> pipeline_;
};
