#pragma once

#include <windows.h>
#include <commctrl.h>

#include "WinKit/Handle.h"
#include "WinKit/ui/Geometry.h"

namespace HandleClosers {
inline void GdiObject(HGDIOBJ object) {
    ::DeleteObject(object);
}
inline void MemoryDC(HDC dc) {
    ::DeleteDC(dc);
}
inline void Icon(HICON icon) {
    ::DestroyIcon(icon);
}
inline void ImageList(HIMAGELIST images) {
    ::ImageList_Destroy(images);
}
}  // namespace HandleClosers

using BitmapHandle = UniqueHandle<HBITMAP, HandleClosers::GdiObject>;
using FontHandle = UniqueHandle<HFONT, HandleClosers::GdiObject>;
using PaletteHandle = UniqueHandle<HPALETTE, HandleClosers::GdiObject>;
using RegionHandle = UniqueHandle<HRGN, HandleClosers::GdiObject>;
using MemoryDCHandle = UniqueHandle<HDC, HandleClosers::MemoryDC>;
using IconHandle = UniqueHandle<HICON, HandleClosers::Icon>;
using ImageListHandle = UniqueHandle<HIMAGELIST, HandleClosers::ImageList>;

inline HFONT DefaultGuiFont() {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The description of a font, or of the default one for null, from which to make a variant.
LOGFONTW DescribeFont(HFONT font);

inline FontHandle MakeFont(const LOGFONTW& description) {
    return FontHandle{::CreateFontIndirectW(&description)};
}

IconHandle LoadIconResource(int id, CSize size);

// The screen's resolution against 96 dpi, as it was at start-up.
double ScreenScaleX();
double ScreenScaleY();

// A length designed for 96 dpi, in the screen's pixels, cut to whole ones.
int ScaleX(int length);
int ScaleY(int length);
