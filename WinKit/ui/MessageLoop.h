#pragma once

#include <windows.h>

#include <functional>
#include <map>

// The window thread's loop. Filters and idle handlers don't run while a modal dialog or a menu has a loop of its own.
class CMessageLoop {
public:
    using Filter = std::function<bool(MSG&)>;  // True keeps the message from being dispatched.
    using IdleHandler = std::function<void()>;
    using Cookie = int;

    static CMessageLoop& Instance();

    // The filter added last is asked first.
    Cookie AddFilter(Filter filter);
    Cookie AddIdleHandler(IdleHandler handler);
    void Remove(Cookie cookie);

    // Runs until WM_QUIT and returns its exit code.
    int Run();

private:
    bool IsFiltered(MSG& message);
    void RunIdleHandlers();

    Cookie lastCookie_ = 0;
    std::map<Cookie, Filter, std::greater<>> filters_;
    std::map<Cookie, IdleHandler> idleHandlers_;
};

// A filter's dialog keys for a window whose controls lie on child forms. Enter on a button clicks it, where the dialog
// manager would report to the window, and not to the form that the button belongs to.
bool HandleDialogKeys(HWND window, MSG& message);
