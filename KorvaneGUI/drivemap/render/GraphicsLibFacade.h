#pragma once

#include <windows.h>

namespace GraphicalDriveMap {

// What the map is drawn on. Lines and bars include both ends, given in either order, and are clipped to the surface.
class IGraphicsLibFacade {
public:
    virtual ~IGraphicsLibFacade() = default;

    virtual void HLine(int x1, int y, int x2, COLORREF color) = 0;
    virtual void VLine(int x, int y1, int y2, COLORREF color) = 0;
    virtual void Pixel(int x, int y, COLORREF color) = 0;
    virtual void Bar(int x1, int y1, int x2, int y2, COLORREF color) = 0;
    // Shows what has been drawn.
    virtual void Flush() = 0;
};

}  // namespace GraphicalDriveMap
