#pragma once

#include <windows.h>

// Windows' own structures with the arithmetic that layout needs; their addresses go straight into system calls.

struct CPoint : POINT {
    constexpr CPoint(LONG x = 0, LONG y = 0) : POINT{x, y} {}
    constexpr CPoint(const POINT& point) : POINT(point) {}

    constexpr bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
};

struct CSize : SIZE {
    constexpr CSize(LONG width = 0, LONG height = 0) : SIZE{width, height} {}
    constexpr CSize(const SIZE& size) : SIZE(size) {}

    constexpr bool operator==(const CSize& other) const { return cx == other.cx && cy == other.cy; }
};

struct CRect : RECT {
    constexpr CRect() : RECT{} {}
    constexpr CRect(LONG left, LONG top, LONG right, LONG bottom) : RECT{left, top, right, bottom} {}
    constexpr CRect(POINT corner, SIZE size) : RECT{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy} {}
    constexpr CRect(const RECT& rect) : RECT(rect) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint Center() const { return {left + Width() / 2, top + Height() / 2}; }
    constexpr bool Contains(POINT point) const {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    [[nodiscard]] constexpr CRect Offset(int dx, int dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    [[nodiscard]] constexpr CRect Inflated(int dx, int dy) const {
        return {left - dx, top - dy, right + dx, bottom + dy};
    }

    // A rectangle of the given size in the middle of this one.
    [[nodiscard]] constexpr CRect Centered(SIZE size) const {
        return {CPoint(left + (Width() - size.cx) / 2, top + (Height() - size.cy) / 2), size};
    }

    constexpr bool operator==(const CRect& other) const {
        return TopLeft() == other.TopLeft() && Size() == other.Size();
    }
};
