#include "shredder/tool/Tool.h"

#include <shellapi.h>

#include "shredder/Exception.h"
#include "tests/support/Test.h"

namespace {

template <typename Action>
std::wstring RefusalOf(Action action) {
    try {
        action();
        return {};
    } catch (const Exception& error) {
        return error.message;
    }
}

}  // namespace

TEST_CASE("lines are whole wherever the output is cut, even inside a character") {
    const std::string output = "ING: x... 5%\r\n\r\nError: \xC4\x81.txt\rlast";
    for (size_t cut = 0; cut <= output.size(); ++cut) {
        CLineSplitter splitter;
        std::wstring seen;
        for (const auto& lines :
             {splitter.Add(output.substr(0, cut)), splitter.Add(output.substr(cut)), splitter.Finish()}) {
            for (const std::wstring& line : lines)
                seen += line + L'|';
        }
        CHECK(seen == std::wstring(L"ING: x... 5%|Error: \u0101.txt|last|"));
    }
}

TEST_CASE("a progress line gives a number of at most 100") {
    const struct {
        const wchar_t* line;
        std::optional<int> percent;
    } cases[] = {
        {L"ING: shredding... 45%", 45},
        {L"ING: wiping... 100%", 100},
        {L"ING: wiping... 7% of C:", 7},
        {L"ING: wiping... 101%", {}},
        {L"ING: wiping... soon", {}},
        {L"ING: wiping...", {}},
        {L"ING: 45%", {}},
        {L"wiping... 45%", {}},
    };
    for (const auto& c : cases) {
        CAPTURE(std::wstring(c.line));
        CHECK(ParseProgressLine(c.line) == c.percent);
    }
}

TEST_CASE("the tool receives a path as it is") {
    for (const std::wstring path : {L"D:\\", L"C:\\two words\\\u0101.txt", L"C:\\a\\\\", L"C:\\a\\\" -r \"b"}) {
        int count = 0;
        const LocalMemory<wchar_t*> arguments{
            ::CommandLineToArgvW((L"vrd " + ShredArguments(3, path)).c_str(), &count)};
        REQUIRE(count == 5);
        CHECK(arguments.Get()[4] == path);
    }
}

TEST_CASE("a runner that cannot start says why and stays idle") {
    TRedirector runner;
    runner.SetCommandline(L"  ");
    CHECK(RefusalOf([&] { runner.Execute(); }) == std::wstring(L"No commandline to run"));
    runner.SetCommandline(L"C:\\missing.exe");
    CHECK(RefusalOf([&] { runner.Execute(); }) == std::wstring(L"Error creating process : 2"));
    CHECK(RefusalOf([&] { runner.Terminate(0); }) == std::wstring(L"Cannot Terminate an inactive process"));
}
