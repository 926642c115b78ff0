#pragma once

#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_renderer_base.h>
#include <agg2/agg_rendering_buffer.h>

#include "KorvaneGUI/drivemap/render/GraphicsLibFacade.h"
#include "WinKit/ui/Gdi.h"

namespace GraphicalDriveMap {

// Draws off screen on a copy of the target's top left corner, so that whatever isn't painted over stays as it was.
// Without the memory for that copy it draws nothing.
class CAggGraphicsLib : public IGraphicsLibFacade {
public:
    CAggGraphicsLib(HDC target, CSize size);

    void HLine(int x1, int y, int x2, COLORREF color) override;
    void VLine(int x, int y1, int y2, COLORREF color) override;
    void Pixel(int x, int y, COLORREF color) override;
    void Bar(int x1, int y1, int x2, int y2, COLORREF color) override;
    void Flush() override;

private:
    HDC target_;
    // Goes after the context that has it selected.
    BitmapHandle bitmap_;
    MemoryDCHandle memory_;
    agg::rendering_buffer buffer_;
    agg::pixfmt_bgra32 pixels_{buffer_};
    agg::renderer_base<agg::pixfmt_bgra32> renderer_{pixels_};
};

}  // namespace GraphicalDriveMap
