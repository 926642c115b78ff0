#include "tests/rig/calls/LinkCalls.h"

#include <string>

#include "WinKit/Error.h"
#include "WinKit/Handle.h"
#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

constexpr intptr_t kReadLink = sizeof(void*) == 8 ? 89 : 85;
constexpr intptr_t kUnlink = sizeof(void*) == 8 ? 87 : 10;

// No call of Wine's leaves a link unfollowed, so Linux is asked directly.
intptr_t CallLinux(intptr_t number, const std::string& path, void* buffer = nullptr, size_t size = 0) {
#ifdef _WIN64
    asm volatile("syscall" : "+a"(number) : "D"(path.c_str()), "S"(buffer), "d"(size) : "rcx", "r11", "memory");
#else
    asm volatile("int $0x80" : "+a"(number) : "b"(path.c_str()), "c"(buffer), "d"(size) : "memory");
#endif
    return number;
}

std::string HostPath(const wchar_t* path) {
    static const auto convert =
        FindFunction<char* __cdecl(const wchar_t*)>(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    char* const converted = convert(path);
    const std::string hostPath = converted ? converted : "";
    ::HeapFree(::GetProcessHeap(), 0, converted);
    return hostPath;
}

BOOL RemoveHostLink(const wchar_t* path) {
    const bool removed = CallLinux(kUnlink, HostPath(path)) == 0;
    ::SetLastError(removed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    return removed;
}

}  // namespace

bool IsHostLink(const wchar_t* path) {
    const CLastErrorKeeper keeper;
    const std::string hostPath = HostPath(path);
    const bool isDrive = hostPath.ends_with(':');
    char target = 0;
    return !isDrive && CallLinux(kReadLink, hostPath, &target, 1) > 0;
}

STAND_IN(BOOL, DeleteFileW, (const wchar_t* path)) {
    return IsHostLink(path) ? RemoveHostLink(path) : ::DeleteFileW(path);
}

STAND_IN(BOOL, RemoveDirectoryW, (const wchar_t* path)) {
    return IsHostLink(path) ? RemoveHostLink(path) : ::RemoveDirectoryW(path);
}

}  // namespace Rig
