#pragma once

#include "WinKit/ui/DeviceContext.h"
#include "WinKit/ui/Window.h"

// A window that paints itself whole and without flicker. An override of OnMessage ends by calling this one.
class CBufferedWindow : public CWindow {
protected:
    // Must cover the client area, background included.
    virtual void Paint(CDCRef dc) = 0;

    MessageResult OnMessage(const SMessage& message) override;
};
