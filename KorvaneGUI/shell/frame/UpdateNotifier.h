#pragma once

#include <windows.h>

#include <memory>

class CCheckForUpdates;

// The main window's side of the update check: its stored settings, and the boxes that tell the outcome. A check that
// ends after this object has gone tells nobody.
class CUpdateNotifier {
public:
    // Posted to the frame when a check has ended. The frame then has TellOutcome run as one of its boxes, so that the
    // answer waits for any box that is open, and is shown on the window thread.
    static constexpr UINT kCheckedMessage = WM_APP + 18;

    explicit CUpdateNotifier(HWND frame);
    CUpdateNotifier(const CUpdateNotifier&) = delete;
    CUpdateNotifier& operator=(const CUpdateNotifier&) = delete;
    ~CUpdateNotifier();

    void CheckIfDue();
    void TellOutcome() const;
    void SaveUpdateSettings() const;

private:
    void LoadUpdateSettings();

    HWND frame_;
    std::shared_ptr<CCheckForUpdates> checker_;
};
