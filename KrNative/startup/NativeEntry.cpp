#include <windows.h>
#include <winternl.h>

#include "KrNative/run/NativeMain.h"

extern "C" NTSTATUS NTAPI NtTerminateProcess(HANDLE process, NTSTATUS status);
// The label gives the linker one name for both widths.
extern "C" void NTAPI NativeEntry(PEB* environment) asm("NativeEntry");

void NTAPI NativeEntry(PEB*) {
    Native::NativeMain();
    ::NtTerminateProcess(INVALID_HANDLE_VALUE, 0);
}
