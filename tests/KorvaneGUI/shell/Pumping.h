#pragma once

#include <windows.h>

#include <functional>

#include "tests/support/Test.h"

inline bool DispatchOneMessage() {
    MSG message{};
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    ::DispatchMessageW(&message);
    return true;
}

// Dispatches this thread's messages until the condition holds.
inline void PumpUntil(const std::function<bool()>& condition) {
    constexpr DWORD kPatience = 90'000;
    constexpr DWORD kNap = 10;
    for (const DWORD start = ::GetTickCount(); !condition() && ::GetTickCount() - start < kPatience;) {
        if (!DispatchOneMessage())
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kNap, QS_ALLINPUT);
    }
    REQUIRE(condition());
}
