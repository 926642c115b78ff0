#pragma once

#include <windows.h>

#include <optional>

#include "WinKit/ui/Geometry.h"

struct SMessage {
    UINT id = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;

    // The structure that lParam points to.
    template <typename T>
    T& Data() const {
        return *reinterpret_cast<T*>(lParam);
    }

    CPoint Point() const { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }
    CSize Size() const { return {LOWORD(lParam), HIWORD(lParam)}; }

    // From the mouse or the keyboard.
    bool IsUserInput() const {
        return (id >= WM_MOUSEFIRST && id <= WM_MOUSELAST) || (id >= WM_KEYFIRST && id <= WM_KEYLAST);
    }
};

// A handler's answer. Without one, the message goes on to its next receiver and in the end to default processing.
using MessageResult = std::optional<LRESULT>;
constexpr std::nullopt_t kNotHandled = std::nullopt;

// The whole notification that begins with this header.
template <typename T>
T& NotificationAs(NMHDR& header) {
    return reinterpret_cast<T&>(header);
}

// The control that a command, notification, owner-draw, scroll or colour message to its parent is about; else null.
HWND ControlOf(const SMessage& message);
