#pragma once

#include <windows.h>

#include <deque>
#include <functional>

#include "WinKit/ui/WindowRef.h"

// The frame's modal boxes, one at a time. A box that an event asks for while another is open waits until that one is
// answered. None is opened inside a call of the window thread's queue, since the calls behind it would wait as long.
// A modal window disables the frame, so a box that a form opens of itself counts as open too.
class CBoxQueue {
public:
    static constexpr UINT kRunMessage = WM_APP + 17;
    enum class EReason { Lasting, RunningTask };

    explicit CBoxQueue(CWindowRef frame) : frame_(frame) {}

    bool IsOpen() const;
    // Runs the work from the frame's own message, once no box is open.
    void Later(std::function<void()> work);
    // Shows a box at once, from a work of Later or from the user's own action. A box asked for a running task is
    // answered No when it ends.
    int Show(const std::function<int()>& box, EReason reason = EReason::Lasting);
    // The running task has ended, and a question about it has no reason left.
    void OnTaskEnded();
    void OnRunMessage();
    // The frame's WM_ENABLE: a modal window that disabled it has closed.
    void OnFrameEnabled() const;

private:
    void Post() const;

    CWindowRef frame_;
    bool open_ = false;
    EReason openReason_ = EReason::Lasting;
    std::deque<std::function<void()>> pending_;
};
