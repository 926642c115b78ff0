#include "KorvaneCmd/CommandLine.h"

#include "tests/support/Test.h"

namespace {

using enum CommandLineMode;

CommandLineOptions Parse(const std::wstring& line) {
    return ParseCommandLine(Split(line, L' ', EEmptyPieces::Keep));
}

}  // namespace

TEST_CASE("drives, items and switches choose the mode") {
    const struct {
        std::wstring line;
        CommandLineMode mode;
        wchar_t drive = 0;
        std::vector<std::wstring> items;
    } cases[] = {
        {L"Q:", DefragDrive, L'q'},
        {L"/l", ListDrives},
        {L"d: /fs", FreeSpace, L'd'},
        {L"D: /fs /FSAF", FreeSpaceAllowFragmentation, L'd'},
        {L"/L /fs", FreeSpace},
        {L"/S D:\\ -L 1:", DefragItems, 0, {L"D:\\", L"-L", L"1:"}},
        {L"/remove_schedules /unknown", None},
    };
    for (const auto& c : cases) {
        CAPTURE(c.line);
        const auto options = Parse(c.line);
        CHECK(options.parseResult == S_OK);
        CHECK(options.workMode == c.mode);
        CHECK(options.drive == c.drive);
        CHECK(options.items == c.items);
    }
}

TEST_CASE("a command line that is incomplete or contradicts itself is bad") {
    CHECK(ParseCommandLine({}).parseResult == E_INVALIDARG);
    for (const std::wstring line : {L"/?",
                                    L"/debug",
                                    L"D: /debug5",
                                    L"D: /Shut",
                                    L"C: D:",
                                    L"D: a",
                                    L"a D:",
                                    L"/L D:",
                                    L"D: /L",
                                    L"/fs D:",
                                    L"D: /S",
                                    L"a /S /fs",
                                    L"/unknown /remove_schedules",
                                    L"D: /Large *.iso",
                                    L"D: /Large *.iso /ts",
                                    L"D: /Large /ts 1",
                                    L"D: /Large  1",
                                    L"D: /Large *.iso -1",
                                    L"D: /large *.iso 1 /qd",
                                    L"D: /QD /Large *.iso 1"}) {
        CAPTURE(line);
        CHECK(Parse(line).parseResult == E_INVALIDARG);
    }
}

TEST_CASE("switches fill the record") {
    const auto large = Parse(L"D: /Large *.ISO 5000000000 /debug4 /Large a: many /debug /console /ts /shutdown");
    CHECK(large.parseResult == S_OK);
    CHECK(large.parameters.mode == EDefragMode::LargeFilesToEnd);
    CHECK(large.parameters.largeFileTypes == std::vector<SLargeFileType>{{L"*.ISO", 5'000'000'000}, {L"a:", 0}});
    CHECK((large.parameters.selectedTypesOnly && large.parameters.perTypeSizes));
    CHECK(large.debugLevel == 1);
    CHECK((large.consoleEcho && large.fromTaskSchedule && large.shutdownAfter));

    const auto quick = Parse(L"D: /QD /QD");
    CHECK(quick.parseResult == S_OK);
    CHECK(quick.parameters.mode == EDefragMode::QuickDefrag);
    CHECK_FALSE((quick.consoleEcho || quick.fromTaskSchedule || quick.shutdownAfter || quick.recurse));
}
