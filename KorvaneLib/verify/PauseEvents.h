#pragma once

#include "WinKit/Handle.h"

namespace Verification {

// How a pause gets from the parent to the child. Each side makes one of these, and both hold the same two events.
struct SPauseEvents {
    // Reset by the parent to ask for a pause.
    KernelHandle processing{::CreateEventW(nullptr, TRUE, TRUE, L"Korvane_processing")};
    // Set by the child while it sits in one.
    KernelHandle paused{::CreateEventW(nullptr, TRUE, FALSE, L"Korvane_paused")};
};

}  // namespace Verification
