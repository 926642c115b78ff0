#pragma once

#include <windows.h>

// Converts dialog units of the system font to pixels.
struct SDialogUnits {
    int baseWidth = LOWORD(::GetDialogBaseUnits());
    int baseHeight = HIWORD(::GetDialogBaseUnits());

    int X(int units) const { return ::MulDiv(units, baseWidth, 4); }
    int Y(int units) const { return ::MulDiv(units, baseHeight, 8); }
};
