#pragma once

#include "KrNative/system/Nt.h"

// What the standard containers need of a C runtime. Nothing runs the constructors or destructors of global objects,
// so the program has none.
namespace Native {

void InitializeRuntime(const PEB& environment);

// The status is always 0: whatever went wrong here, Windows is to go on starting.
[[noreturn]] void EndProcess();

}  // namespace Native
