#pragma once

#include "WinKit/ui/BufferedWindow.h"

// The icon of a drive, as large as the control.
class CDiskIconCtrl : public CBufferedWindow {
public:
    void Create(HWND parent, const CRect& bounds);

    // Letter 0 leaves the control empty.
    void ShowDrive(wchar_t letter);

private:
    void Paint(CDCRef dc) override;

    IconHandle icon_;
};
