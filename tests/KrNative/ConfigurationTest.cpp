#include <fstream>

#include "KrNative/config/ConfigElementManager.h"
#include "tests/support/Test.h"

using namespace Native;

namespace {

SConfiguration Load(const std::string& text) {
    std::ofstream("C:\\test.cfg", std::ios::binary) << text;
    return LoadConfiguration(L"\\??\\C:\\test.cfg").value();
}

}  // namespace

TEST_CASE("file blocks give their paths") {
    const struct {
        std::string text;
        const wchar_t* paths;
    } cases[] = {
        {"<file>\r\npath=a b=c\r\n</file>\r\n\r\nnoise\n</file>\n<file>\n\npath=d\n</file>\n", L"a b=c;d;"},
        {"<file>\npath=M\xFCl\t\x7Fl\n</file>\n", L"M\u00FCll;"},
        {"<file>\npath=unclosed\n", L"unclosed;"},
        {"<file>\npath=cut", L""},
        {"<file>\npath=a\n</general>\n<file>\npath=b\n</file>\n", L""},
        {"<file>\npath=a\n</file>\n<>\n<file>\npath=b\n</file>\n", L"a;"},
        {"<other>\npath=a\n</other>\n><\n<file>\npath=b\n</file>\n", L"b;"},
        {"<file>\npath=a\nmode=fast\npath=b\n</file>\n", L"a;"},
        {"<file>\nmode=\npath=a\n</file>\n<file>\nPath=b\npath=c\n</file>\n", L""},
        {"<file>\npath=a\nmode=frag\nfrag_count=1\n</file>\n<file>\npath=b\nmode=frag\nfrag_count=2\n</file>\n", L"b;"},
        {std::string(2'000'000, '\n') + "<file>\npath=far\n</file>\n", L""},
    };
    for (const auto& c : cases) {
        INFO(c.text.substr(0, 100));
        std::wstring paths;
        for (const SProcessingItem& item : Load(c.text).files)
            paths += item.path + L';';
        CHECK(paths == c.paths);
    }
}

TEST_CASE("the general block passes over what it does not know, but ends at a folder that is too short") {
    const SRunSettings settings =
        Load(
            "<general>\nx=1\nrun_mode=2\n=3\nlog_event_backup=\ncheck_file_integrity=5\nlog_dir=\\??\\C\n"
            "crash_dump_enabled_backup=7\n</general>\n")
            .settings;
    CHECK(!settings.runOnce);
    CHECK(settings.checkIntegrity);
    CHECK(settings.logFolder == L"\\??\\C");
    CHECK(std::pair(settings.crashDumpBackup, settings.logEventBackup) == std::pair(2, 1));
}
