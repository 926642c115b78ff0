#pragma once

#include <exception>
#include <functional>
#include <string>

#include "WinKit/ui/Message.h"
#include "WinKit/ui/WindowRef.h"

// A window class of the program's own, registered when its first window is created.
struct SWindowClass {
    const wchar_t* name;
    UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    std::optional<int> backgroundColor = COLOR_BTNFACE;
};

struct SWindowOptions {
    HWND parent = nullptr;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    CRect bounds{};
    int id = 0;            // Of a child window.
    HMENU menu = nullptr;  // Of a top-level window.
    std::wstring text{};
};

// Creates a window of a class that exists already, such as a system control. A child takes its parent's font.
CWindowRef CreateControl(const wchar_t* className, const SWindowOptions& options);

// An object that receives the messages of one window.
//
// A message is offered to OnMessage; a command or notification then to OnCommand or OnNotify; whatever a control sent
// then to that control's own object, as OnReflected; and last to default processing. A handler may destroy the window
// and even the object.
class CWindow : public CWindowRef {
public:
    CWindow() = default;
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;
    // Destroys a window that this object created, without any further handler being called.
    virtual ~CWindow();

    // Both throw on failure. Only a window of the program's own class gets WM_CREATE.
    void Create(const SWindowClass& windowClass, const SWindowOptions& options);
    void CreateSubclassed(const wchar_t* className, const SWindowOptions& options);
    // Receives the messages of a window that stays somebody else's. A window has one such object at a time.
    void Subclass(HWND window);
    void Destroy();

    // No exception may unwind through Windows' own code, so one that leaves a handler ends here. Unless the program
    // sets a function for it, it ends the process.
    static void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);

protected:
    virtual MessageResult OnMessage(const SMessage& /*message*/) { return kNotHandled; }
    // The code is the control's notification, 0 for a menu and 1 for an accelerator. Returns whether it was handled.
    virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }
    virtual MessageResult OnNotify(NMHDR& /*header*/) { return kNotHandled; }
    // A message that this window sent to its parent, which left it unanswered.
    virtual MessageResult OnReflected(const SMessage& /*message*/) { return kNotHandled; }

    // Default processing, for a handler that has more to do afterwards.
    LRESULT Default(const SMessage& message) const;
    // Hands a message on to another window, commonly a command to the parent.
    static LRESULT Forward(const SMessage& message, CWindowRef receiver) {
        return receiver.Send(message.id, message.wParam, message.lParam);
    }

    // For windows that the system creates on this object's behalf.
    void Adopt(HWND window);
    // Sees every message before OnMessage does, for base classes whose work must not depend on an override.
    virtual void Observe(const SMessage& /*message*/) {}
    // Runs code that the system has called, and returns false if it threw.
    static bool Guarded(const std::function<void()>& action) noexcept;

private:
    static CWindow* ObjectOf(HWND window);
    static LRESULT CALLBACK FirstProcedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK Procedure(HWND window, UINT id, WPARAM wParam, LPARAM lParam);
    static MessageResult Route(HWND window, const SMessage& message);
    MessageResult Unpack(const SMessage& message);
    HWND Detach();

    bool owned_ = false;
};
