#include "WinKit/Format.h"
#include "tests/rig/StandIn.h"

namespace Rig {

STAND_IN(BOOL, IsUserAnAdmin, ()) {
    return !Switch(L"standard-user");
}

STAND_IN(BOOL, InitiateSystemShutdownW, (wchar_t*, wchar_t*, DWORD seconds, BOOL force, BOOL restart)) {
    Record(Format(L"InitiateSystemShutdown seconds=%u force=%d restart=%d", seconds, force, restart));
    return TRUE;
}

// A test may name another Windows folder than Wine's.
STAND_IN(UINT, GetSystemWindowsDirectoryW, (wchar_t * buffer, UINT capacity)) {
    const std::wstring folder = Switch(L"windows-folder").value_or(std::wstring());
    if (folder.empty())
        return ::GetSystemWindowsDirectoryW(buffer, capacity);
    if (folder.size() >= capacity)
        return static_cast<UINT>(folder.size() + 1);
    buffer[folder.copy(buffer, capacity)] = L'\0';
    return static_cast<UINT>(folder.size());
}

}  // namespace Rig
