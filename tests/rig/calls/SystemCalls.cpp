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

}  // namespace Rig
