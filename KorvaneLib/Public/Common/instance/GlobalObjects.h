#pragma once

#include "WinKit/Handle.h"

// The objects through which the programs find each other, whichever user started them. Only administrators and the
// system can open them. A failure is logged and gives an empty handle.

enum class EGlobalAccess { Open, Create };

// A program holds its presence event for as long as it runs; the others only try to open it.
KernelHandle CreateGuiPresentEvent(EGlobalAccess access);
KernelHandle CreateCmdPresentEvent(EGlobalAccess access);

// Setting one closes every program of that kind.
KernelHandle CreateGuiTerminateEvent();
KernelHandle CreateCmdTerminateEvent();

// Held by the scheduled run whose turn it is. Whoever creates it first owns it. A failure is logged under the name of
// the caller's choice, or else under this function's.
KernelHandle CreateTaskScheduleMutex(EGlobalAccess access, const char* logName = nullptr);
