#pragma once

#include <functional>
#include <optional>

#include "KorvaneLib/Public/Common/instance/GlobalObjects.h"
#include "WinKit/Event.h"
#include "WinKit/Thread.h"

// A running program, as the instance monitor sees it.
class IProgramInstance {
public:
    virtual bool IsCommandLineInstance() const = 0;
    // Makes this program visible to the others.
    virtual void InvokeEventCallback() = 0;
    virtual void Close() = 0;
    virtual void ShowOtherInstancesWarning() = 0;
    virtual bool AskToCloseOtherInstances() = 0;
    virtual ~IProgramInstance() = default;
};

// Holds a program's presence event, and listens for the request that it should close.
class CProgramInstanceHelper {
public:
    using PresenceAction = KernelHandle (*)(EGlobalAccess);
    using TerminateEventAction = KernelHandle (*)();

    // The close action runs on the listener's thread.
    CProgramInstanceHelper(PresenceAction presence, TerminateEventAction terminateEvent, std::function<void()> close);
    ~CProgramInstanceHelper() { leaving_.Set(); }

    // Starts listening. A program that can't listen runs on.
    void Initialize();
    void InvokeEventCallback() { presenceEvent_ = presenceAction_(EGlobalAccess::Create); }

private:
    void ListenerThread() const;

    PresenceAction presenceAction_;
    TerminateEventAction terminateEventAction_;
    std::function<void()> closeAction_;
    KernelHandle presenceEvent_;
    KernelHandle terminateEvent_;
    CEvent leaving_{EReset::Manual};
    std::optional<CThread> listener_;
};
