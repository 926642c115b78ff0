#pragma once

#include <optional>

#include "WinKit/ui/WindowRef.h"

// Keeps the main window's placement in the settings store from one run to the next.
class CRecallWindowPosImpl {
public:
    // Places and shows the window. Without a usable record it does neither, and returns false.
    bool Restore(CWindowRef window);
    void Save(CWindowRef window) const;

    // For WM_SIZE: a window that started maximised takes its stored rectangle when it is first restored.
    void OnSize(CWindowRef window);

private:
    std::optional<CRect> pendingNormalRect_;
};
