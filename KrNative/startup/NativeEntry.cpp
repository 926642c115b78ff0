#include "KrNative/run/NativeMain.h"
#include "KrNative/startup/Runtime.h"

// The label gives the linker one name at both widths.
void NTAPI NativeEntry(PEB* environment) asm("NativeEntry");

void NTAPI NativeEntry(PEB* environment) {
    Native::InitializeRuntime(*environment);
    const UNICODE_STRING& commandLine = ::RtlNormalizeProcessParams(environment->ProcessParameters)->CommandLine;
    Native::NativeMain({commandLine.Buffer, commandLine.Length / sizeof(wchar_t)});
    Native::EndProcess();
}
