#pragma once

#include <functional>
#include <memory>

#include "KorvaneGUI/shell/frame/BoxQueue.h"
#include "KorvaneGUI/shell/frame/FrameForms.h"
#include "KorvaneGUI/shell/frame/MainMenu.h"
#include "KorvaneGUI/shell/frame/ScheduleDispatcher.h"
#include "KorvaneGUI/shell/frame/SolidStateGuard.h"
#include "KorvaneLib/status/Status.h"

// What the frame does as operations start, report and end.
class COperationFeedback {
public:
    COperationFeedback(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, CMainMenu& menu,
                       CFrameForms& forms, CScheduleDispatcher& dispatcher, CBoxQueue& boxes);

private:
    void OnLongTaskFinished(HRESULT result);
    void AfterDriveMap(std::function<void()> boxes);
    CScheduleDispatcher::EOutcome DispatchNext();
    void OnOperationStatusChanged(wchar_t letter, const StatusPtr& status);
    void ForgetOtherAnalyses() const;
    static bool IsShutdownAsked(const IStatus& status);
    void ShowResult(const IStatus& status) const;

    CWindowRef frame_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    CMainMenu& menu_;
    CFrameForms& forms_;
    CScheduleDispatcher& dispatcher_;
    CBoxQueue& boxes_;
    CSolidStateGuard solidStateGuard_;
    // The countdown waits for the end of the task that has defragmented a drive.
    bool shutdownDue_ = false;
    StatusPtr resultAfterCountdown_;
    CConnections connections_;
};
