#pragma once

#include "WinKit/ui/BufferedWindow.h"

// Subclasses a static control so that its wrapped text is centred vertically.
class CMultiLineStatic : public CBufferedWindow {
public:
    explicit CMultiLineStatic(COLORREF background = ::GetSysColor(COLOR_BTNHIGHLIGHT)) : background_(background) {}

private:
    MessageResult OnMessage(const SMessage& message) override;
    void Paint(CDCRef dc) override;

    COLORREF background_;
};
