#pragma once

#include <windows.h>

#include <memory>

class CCheckForUpdates;

// The main window's side of the update check: its stored settings, and the boxes that tell the outcome. A check that
// ends after this object has gone tells nobody.
class CUpdateNotifier {
public:
    explicit CUpdateNotifier(HWND frame);
    CUpdateNotifier(const CUpdateNotifier&) = delete;
    CUpdateNotifier& operator=(const CUpdateNotifier&) = delete;
    ~CUpdateNotifier();

    void CheckIfDue();
    void SaveUpdateSettings() const;

private:
    void LoadUpdateSettings();

    std::shared_ptr<CCheckForUpdates> checker_;
};
