#include "KorvaneGUI/shell/app/CommandLine.h"

#include "tests/support/Test.h"

TEST_CASE("switches are whole words after a slash or a dash, in any case") {
    const struct {
        std::wstring line;
        SCommandLineOptions options;
    } cases[] = {
        {L" ", {}},
        {L"debug /debugx /debug5 //debug", {}},
        {L"-DEBUG3 /console", {.debugLevel = 3, .console = true}},
        {L"/debug2 /debug", {.debugLevel = 1}},
        {L"/debugboot", {.debugBoot = true}},
        {L"/appstop -HostCleanup /translate", {.appStop = true, .hostCleanup = true, .translate = true}},
        {L"/chkdsk d:\\ /debug4", {.debugLevel = 4, .chkdskDrive = L'D'}},
        {L"/chkdsk /console", {.chkdskDrive = L'/'}},
        {L"/chkdsk \"\"", {}},
        {L"/debug /chkdsk", {.debugLevel = 1, .errorCode = ERROR_INVALID_PARAMETER}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.line);
        CHECK(ParseCommandLine((L"\"C:\\Program Files\\Korvane.exe\" " + c.line).c_str()) == c.options);
    }
}
