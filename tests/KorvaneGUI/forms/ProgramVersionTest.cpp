#include <windows.h>

#include <atomic>

#include "KorvaneGUI/shell/controls/ProgramVersion.h"
#include "WinKit/Module.h"
#include "tests/support/Test.h"

namespace {
std::atomic<int> versionReads = 0;
}  // namespace

// Stands in for the system's function in every call that this program makes to it, and counts the calls.
extern "C" DWORD WINAPI GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle) {
    ++versionReads;
    static const auto system = FindFunction<DWORD WINAPI(const wchar_t*, DWORD*)>(
        LoadSystemLibrary(L"version.dll").Release(), "GetFileVersionInfoSizeW");
    return system(path, handle);
}

TEST_CASE("the program's version is read from its file once, however often a menu asks for it") {
    // The first question may read the file. Other tests of this program, and the logger, may have read it before.
    CHECK(GetProgramVersionText() == L"1.00.000");
    const int readsBefore = versionReads;
    for (int highlight = 0; highlight < 3; ++highlight)
        CHECK(GetProgramVersionText() == L"1.00.000");
    CHECK(versionReads == readsBefore);
}
