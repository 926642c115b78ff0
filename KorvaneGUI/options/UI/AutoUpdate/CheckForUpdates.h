#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "KorvaneGUI/options/UI/AutoUpdate/UpdateReply.h"
#include "WinKit/CriticalSection.h"

// Asks the web server, at most once in so many days, whether there is a newer version. Nobody waits for a slow server:
// the check has a thread of its own, which shares the ownership of this object.
class CCheckForUpdates : public std::enable_shared_from_this<CCheckForUpdates> {
public:
    // Runs on the check's thread, after a failure too.
    using Completion = std::function<void(CCheckForUpdates&)>;

    // In debug mode every start checks.
    CCheckForUpdates(std::wstring version, std::wstring language, Completion onFinished, bool debugMode);

    // Starts a check if one is due and there is an address to ask.
    void CheckForUpdates();
    bool IsCheckNeeded();
    void ClearCompletion();

    void SetAutoUpdateCheck(bool enabled);
    void SetAutoUpdatesFrequency(int days);
    int GetAutoUpdatesFrequency() const;

    // The text is a date in UTC, as YYYYMMDD.
    void SetLastCheckTimeString(std::wstring date);
    void SetLastCheckTime(const FILETIME& time);
    std::wstring GetLastCheckTimeString() const;

    bool HasLastCheckFailed() const;
    std::wstring GetErrorMessage() const;
    bool IsUpdateAvailable() const;
    std::wstring GetNewVersion() const;
    void OpenDownloadPage() const;

private:
    static constexpr wchar_t kNeverChecked[] = L"19700101";

    FILETIME LastCheckTime();
    void CheckThread(const std::wstring& address);
    void AskServer(const std::wstring& address);
    void Fail(std::wstring message);

    const std::wstring version_;
    const std::wstring language_;
    const bool debugMode_;

    mutable CCriticalSection lock_;
    Completion onFinished_;
    bool autoUpdateCheck_ = true;
    int frequencyDays_ = 10;
    std::wstring lastTimeCheckString_ = kNeverChecked;
    SUpdateReply reply_;
    bool lastCheckFailed_ = false;
    std::wstring errorMessage_;
};
