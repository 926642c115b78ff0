#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "tests/rig/drives/Layout.h"

// Defines what a program that is linked with the rig gets in place of an imported function:
//
//     STAND_IN(BOOL, ExitWindowsEx, (UINT flags, DWORD)) { ... }
//
// Rig.dll exports it under the function's own name, and comes first in the link. Within the rig, that name is still
// the real function.
#define STAND_IN(Result, name, parameters)                                     \
    extern "C" Result WINAPI StandIn##name parameters;                         \
    [[gnu::used]] static void Export##name() {                                 \
        asm(".section .drectve\n.ascii \"" STAND_IN_EXPORTS(#name) "\"\n.text" \
            :                                                                  \
            : "i"(Rig::ArgumentBytes(StandIn##name)));                         \
    }                                                                          \
    extern "C" Result WINAPI StandIn##name parameters

// At 32 bits the linker knows a function by a name that ends in the size of its arguments; GetProcAddress does not.
#ifdef _WIN64
#define STAND_IN_EXPORTS(name) " -export:" name "=StandIn" name
#else
#define STAND_IN_EXPORTS(name) " -export:" name "@%c0=StandIn" name "@%c0 -export:" name "=StandIn" name "@%c0"
#endif

namespace Rig {

template <typename Result, typename... Parameters>
consteval int ArgumentBytes(Result(WINAPI*)(Parameters...)) {
    return (0 + ... + ((sizeof(Parameters) + 3) / 4 * 4));
}

// Switches and recorded calls belong to the sandbox, so every program in it and the test that started them share them.
RIG_API std::optional<std::wstring> Switch(const std::wstring& name);
RIG_API void SetSwitch(const std::wstring& name, const std::wstring& value);
RIG_API void Record(const std::wstring& call);
RIG_API std::vector<std::wstring> RecordedCalls();

// For what the rig cannot do, and a test should not overlook.
void Complain(const std::wstring& text);

// Where the harness keeps what it has to tell the rig.
inline const std::wstring kRigFolder = L"C:\\windows\\rig\\";

}  // namespace Rig
