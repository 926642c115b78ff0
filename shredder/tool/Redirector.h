#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "WinKit/Event.h"
#include "WinKit/Thread.h"
#include "WinKit/ui/Window.h"

enum class EPriority : uint8_t { Inherited, Idle, Normal, High, Realtime };

// Watches a child and its two output pipes. Whenever there is something to read or the child has ended, it posts a
// message and waits to be resumed; it has ended when its destructor returns.
class TRedirectorThread {
public:
    TRedirectorThread(HANDLE process, HANDLE output, HANDLE errors, CWindowRef receiver, UINT message);
    ~TRedirectorThread() { stop_.Set(); }

    void Resume() const { resume_.Set(); }

private:
    CEvent stop_{EReset::Manual};
    CEvent resume_{EReset::Auto};
    CThread thread_;
};

// Runs one hidden child process at a time and hands over what it writes. The events come on the thread that owns the
// runner, from its message loop, and must not destroy it. Failures are thrown as Exception.
class TRedirector : private CWindow {
public:
    // A chunk may end in the middle of a line.
    std::function<void(std::string_view)> OnData;
    std::function<void(std::string_view)> OnErrorData;
    // Comes after the last output, while the runner is still active.
    std::function<void(DWORD exitCode)> OnTerminated;
    bool KillOnDestroy = false;

    TRedirector();
    ~TRedirector() override;

    // None of these can be changed while a child runs.
    void SetCommandline(const std::wstring& commandline);
    void SetDefaultErrorMode(bool defaultErrorMode);
    void SetInitialPriority(EPriority priority);

    bool Active() const { return child_.has_value(); }
    // Why the runner ended the child itself, which it does when it can no longer watch it; empty otherwise. Read it
    // in OnTerminated.
    const std::wstring& Failure() const { return failure_; }
    void Execute();
    // The end is reported like any other.
    void Terminate(UINT exitCode);

private:
    struct SPipe {
        KernelHandle ours;
        KernelHandle childs;
    };
    struct SChild {
        SPipe input;
        SPipe output;
        SPipe errors;
        KernelHandle process;
    };

    MessageResult OnMessage(const SMessage& message) override;
    void RefuseChangeWhileActive(bool changes, const wchar_t* property) const;
    static SChild CreatePipes();
    // Suspended, so that nothing runs before it is watched. Gives its first thread.
    KernelHandle StartProcess(SChild& child) const;
    void Abandon(const std::wstring& failure);
    void Serve();
    void ProcessTerminated();

    std::wstring commandline_;
    bool defaultErrorMode_ = false;
    EPriority priority_ = EPriority::Inherited;
    std::wstring failure_;
    std::optional<SChild> child_;
    std::optional<TRedirectorThread> thread_;  // After child_, whose handles it uses.
};
