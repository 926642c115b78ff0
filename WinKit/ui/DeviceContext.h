#pragma once

#include <span>
#include <string_view>

#include "WinKit/ui/Gdi.h"
#include "WinKit/ui/WindowRef.h"

// The everyday calls on a device context that somebody else owns. It converts to and from HDC.
class CDCRef {
public:
    CDCRef(HDC dc) : dc_(dc) {}

    operator HDC() const { return dc_; }

    void Fill(const CRect& area, COLORREF color) const;
    void FillPolygon(std::span<const POINT> corners, COLORREF color) const;
    // A border of one pixel just inside the area.
    void Frame(const CRect& area, COLORREF color) const { Frame(area, color, color); }
    void Frame(const CRect& area, COLORREF topLeft, COLORREF bottomRight) const;

    // Draws in the selected font and leaves the background as it is. The format is made of DT_ flags.
    void Write(std::wstring_view text, CRect area, UINT format, COLORREF color) const;
    // The width matters only to a format that breaks lines.
    CSize Measure(std::wstring_view text, UINT format = DT_SINGLELINE, int width = 0) const;

protected:
    HDC dc_;
};

// Keeps a font, pen, brush or bitmap selected for a scope.
class [[nodiscard]] CSelection {
public:
    CSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;
    ~CSelection() { ::SelectObject(dc_, previous_); }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A window's client area, or the screen for null.
class CClientDC : public CDCRef {
public:
    explicit CClientDC(HWND window) : CDCRef(::GetDC(window)), window_(window) {}
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    ~CClientDC() { ::ReleaseDC(window_, dc_); }

private:
    HWND window_;
};

// The answer to WM_PAINT.
class CPaintDC : public CDCRef {
public:
    explicit CPaintDC(HWND window) : CDCRef(nullptr), window_(window) { dc_ = ::BeginPaint(window, &paint_); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    ~CPaintDC() { ::EndPaint(window_, &paint_); }

    CRect DirtyRect() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
};

// Collects drawing off screen, in the target's coordinates, and copies it to the target at the end of the scope.
class CBufferedDC : public CDCRef {
public:
    CBufferedDC(HDC target, const CRect& area);
    ~CBufferedDC();

private:
    HDC target_;
    CRect area_;
    BitmapHandle bitmap_;
    MemoryDCHandle memory_;
};

// Draws what the parent shows behind a control: a colour, or a theme's texture.
void PaintParentBackground(CWindowRef control, HDC dc);
