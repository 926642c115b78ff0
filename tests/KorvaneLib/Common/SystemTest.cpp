#include "KorvaneLib/Public/Common/system/System.h"

#include "tests/rig/StandIn.h"
#include "tests/support/Test.h"

TEST_CASE("the system volume is that of the Windows folder, and C: when the folder can't be read whole") {
    const struct {
        std::wstring folder;
        wchar_t letter;
    } cases[] = {
        {L"d:\\windows", L'D'},
        {L"E:\\" + std::wstring(MAX_PATH - 3, L'w'), L'C'},
    };
    for (const auto& c : cases) {
        Rig::SetSwitch(L"windows-folder", c.folder);
        CHECK(GetSystemVolumeId() == c.letter);
    }
    Rig::SetSwitch(L"windows-folder", std::wstring());
}
