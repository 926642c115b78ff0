// A language library with code in it, as an attacker would plant one.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) {
    return ::SetEnvironmentVariableW(L"LANGUAGE_LIBRARY_RAN", L"1");
}
