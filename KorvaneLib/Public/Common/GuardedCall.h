#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

struct SCaughtException {
    enum class EKind { Atl, Standard, ErrorCode, Unknown };

    EKind kind;
    HRESULT result;        // E_FAIL for the kinds that carry none
    std::wstring message;  // for the user
};

// The boundary of a thread or a program: runs the call, and logs under the function's name whatever it throws.
std::optional<SCaughtException> CallGuarded(const char* function, const std::function<void()>& call);
