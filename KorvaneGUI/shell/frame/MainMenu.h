#pragma once

#include <windows.h>

#include "WinKit/ui/WindowRef.h"

// What decides which commands are on offer.
struct SCommandSituation {
    bool taskRunning = false;
    bool severalDrivesSelected = false;
    bool portable = false;
};

bool IsCommandEnabled(int command, const SCommandSituation& situation);

// The frame's menu bar: its texts, its check marks and its greyed items.
class CMainMenu {
public:
    void Attach(CWindowRef frame);

    // Reads the texts and the check marks afresh.
    void UpdateMenuTexts() const;
    void UpdateChecks() const;

    void SetTaskRunning(bool running);
    void SetSeveralDrivesSelected(bool several);

private:
    void UpdateEnabling() const;
    HMENU Bar() const { return ::GetMenu(frame_); }

    CWindowRef frame_;
    SCommandSituation situation_;
};
