#include "KorvaneGUI/boottime/NativeInstaller.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/SettingsKeys.h"
#include "WinKit/Format.h"
#include "WinKit/RegKey.h"
#include "tests/KorvaneGUI/shell/CleanSettings.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/rig/StandIn.h"
#include "tests/support/Test.h"

namespace {

namespace fs = std::filesystem;

constexpr CNativeInstaller::SOptions kOnce{.runOnce = true};
constexpr CNativeInstaller::SOptions kEveryBoot{};
constexpr wchar_t kBootExecute[] = L"BootExecute";
constexpr wchar_t kPending[] = L"PendingFileRenameOperations";

// In the lists of these tests a bar stands for a NUL.
const std::wstring kChecker = L"autocheck autochk *|";
const std::wstring kEntry = L"krboottime \\??\\C:\\Win\\System32\\krboottime.cfg|";
const std::wstring kDeletion = L"\\??\\C:\\Win\\System32\\krboottime.exe||";
const std::wstring kAbsent = L"absent";

// A Windows in C:\Win whose crash values are 3 and 7, and whose only boot program is the disk checker.
class CComputer {
public:
    CComputer() {
        fs::remove_all(L"C:\\Win");
        fs::create_directories(L"C:\\Win\\System32");
        ::SetEnvironmentVariableW(L"WINDIR", L"C:\\Win");
        const std::wstring control = L"System\\CurrentControlSet\\Control\\";
        session.Create(HKEY_LOCAL_MACHINE, (control + L"Session Manager").c_str(), KEY_ALL_ACCESS);
        memory.Create(session.Get(), L"Memory Management", KEY_ALL_ACCESS);
        crash.Create(HKEY_LOCAL_MACHINE, (control + L"CrashControl").c_str(), KEY_ALL_ACCESS);
        SetList(session, kBootExecute, kChecker + L'|');
        session.DeleteValue(kPending);
        SetCrashValues(3, 7);
    }

    ~CComputer() { FailWrites(L"nothing"); }

    static void FailWrites(const std::wstring& name, bool silently = false) {
        Rig::SetSwitch(L"failing-writes", name);
        Rig::SetSwitch(L"silent-failure", silently ? L"1" : L"0");
    }

    static void SetList(const CRegKey& key, const wchar_t* name, std::wstring list, DWORD type = REG_MULTI_SZ) {
        std::ranges::replace(list, L'|', L'\0');
        REQUIRE(key.WriteBytes(name, type, std::as_bytes(std::span{list})) == ERROR_SUCCESS);
    }

    std::wstring List(const wchar_t* name, DWORD type = REG_MULTI_SZ) const {
        std::vector<uint8_t> bytes;
        if (session.ReadBytes(name, type, bytes) != ERROR_SUCCESS)
            return kAbsent;
        std::wstring list(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        std::ranges::replace(list, L'\0', L'|');
        return list;
    }

    void SetCrashValues(DWORD crashDump, DWORD logEvent) const {
        crash.WriteDword(L"CrashDumpEnabled", crashDump);
        crash.WriteDword(L"LogEvent", logEvent);
    }

    std::wstring CrashValues() const {
        DWORD crashDump = MAXDWORD, logEvent = MAXDWORD;
        crash.ReadDword(L"CrashDumpEnabled", crashDump);
        crash.ReadDword(L"LogEvent", logEvent);
        return Format(L"%d %d", crashDump, logEvent);
    }

    static std::wstring Config() {
        std::ostringstream text;
        text << std::ifstream("C:\\Win\\System32\\krboottime.cfg", std::ios::binary).rdbuf();
        return Widen(text.str());
    }

    // The exception's text; empty when it succeeds.
    static std::wstring Install(CNativeInstaller::SOptions options) {
        try {
            CNativeInstaller().Install(options);
            return {};
        } catch (const CNativeInstaller::NativeInstallerException& error) {
            return error.GetMessage();
        }
    }

    void CheckUntouched() const {
        CHECK(fs::is_empty(L"C:\\Win\\System32"));
        CHECK(List(kBootExecute) == kChecker + L'|');
        CHECK(CrashValues() == L"3 7");
        int backup = 0;
        CHECK_FALSE(PersistentSettings::ReadInt(SettingsKeys::kCrashDumpEnabledBackup, backup));
        CHECK_FALSE(PersistentSettings::ReadInt(SettingsKeys::kLogEventBackup, backup));
    }

    CCleanSettings settings;
    CRegKey session, memory, crash;
};

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

}  // namespace

TEST_CASE_FIXTURE(CComputer, "the configuration lists the paging files that exist, then the system's files") {
    const Rig::CMemoryDrive drive(L'P', {.files = {{L"pagefile.sys"}, {L"Müll\\swap.sys"}}});
    ::SetEnvironmentVariableW(L"HOMEDRIVE", L"P:");
    SetList(memory, L"PagingFiles", L"?:\\pagefile.sys 100 200|P:\\gone.sys 1 2|P:\\Müll\\swap.sys||");
    REQUIRE(Install({.runOnce = true, .debugLog = true}) == L"");

    const auto block = [](const std::wstring& path) {
        return L"<file>\r\npath=\\??\\" + path + L"\r\nmode=defrag\r\n</file>\r\n\r\n";
    };
    std::wstring expected = L"<general>\r\nlog=3\r\nlog_dir=\\??\\" + GetModuleDirectory() +
                            L"\r\ncheck_file_integrity=0\r\ndump_file_information=0\r\ncrash_dump_enabled_backup=3\r\n"
                            L"log_event_backup=7\r\nparent_dir=\\??\\" +
                            GetModuleFilePath() + L"\r\nrun_mode=1\r\n</general>\r\n" + block(L"P:\\pagefile.sys") +
                            block(L"P:\\Müll\\swap.sys");
    for (const std::wstring name :
         {L"AppEvent.Evt", L"default", L"SAM", L"SecEvent.Evt", L"SECURITY", L"software", L"SysEvent.Evt", L"system"})
        expected += block(L"C:\\Win\\System32\\config\\" + name);
    CHECK(Config() == expected);
}

TEST_CASE_FIXTURE(CComputer, "a folder that the code page can't spell is written by its short name") {
    const std::wstring windows = L"C:\\Win\\Окна";
    fs::create_directories(windows + L"\\System32");
    ::SetEnvironmentVariableW(L"WINDIR", windows.c_str());
    REQUIRE(Install(kOnce) == L"");

    std::ifstream config(fs::path(windows + L"\\System32\\krboottime.cfg"));
    std::string lastPath;
    for (std::string line; std::getline(config, line);) {
        if (line.starts_with("path="))
            lastPath = line.substr(line.find("C:"));
    }
    fs::create_directories(windows + L"\\System32\\config\\system");
    CHECK(::GetFileAttributesA(lastPath.c_str()) != INVALID_FILE_ATTRIBUTES);
}

TEST_CASE_FIXTURE(CComputer, "the entry goes in front of BootExecute, and leaves the rest as it was") {
    const std::wstring crowded = std::wstring(3000, L'x') + L"|KRBOOTTIME||odd||";
    const struct {
        std::wstring before, installed, uninstalled;
    } cases[] = {
        {kAbsent, kEntry + L'|', L"||"},
        {L"|", kEntry + L'|', L"||"},
        {L"||", kEntry + L'|', L"||"},
        {crowded, kEntry + crowded, crowded},
        {L"a|krboottime 1|krboottime 2||", L"a|krboottime 1|krboottime 2||", L"a|krboottime 2||"},
    };
    for (const auto& c : cases) {
        session.DeleteValue(kBootExecute);
        if (c.before != kAbsent)
            SetList(session, kBootExecute, c.before);
        CHECK(Install(kEveryBoot) == L"");
        CHECK(List(kBootExecute) == c.installed);
        CNativeInstaller().Uninstall();
        CHECK(List(kBootExecute) == c.uninstalled);
    }
}

TEST_CASE_FIXTURE(CComputer, "a BootExecute that can't be read is never replaced") {
    for (const DWORD type : {REG_SZ, REG_MULTI_SZ}) {
        SetList(session, kBootExecute, kChecker, type);
        CHECK(Install(kOnce) == L"Native install failed: Failed to read BootExecute (0xd)");
        CNativeInstaller().Uninstall();
        CHECK(List(kBootExecute, type) == kChecker);
        CHECK(CrashValues() == L"3 7");
    }
}

TEST_CASE_FIXTURE(CComputer, "installing for every boot calls off the program's deletion and no other") {
    const std::wstring others = L"\\??\\C:\\old||\\??\\C:\\a|!\\??\\C:\\krboottime.txt|";
    const std::wstring later = L"\\??\\C:\\later||";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {others + kDeletion + later + kDeletion + L'|', others + later + L'|'},
        {others + L'|', others + L'|'},
        {kDeletion + L'|', kAbsent},
    };
    for (const auto& [before, after] : cases) {
        SetList(session, kPending, before);
        CHECK(Install(kEveryBoot) == L"");
        CHECK(List(kPending) == after);
    }
}

TEST_CASE_FIXTURE(CComputer, "installing twice keeps the user's crash values to give back") {
    CHECK(Install(kEveryBoot) == L"");
    CHECK(Install(kOnce) == L"");
    CHECK(CrashValues() == L"0 0");
    CHECK(List(kBootExecute) == kEntry + kChecker + L'|');
    CHECK(Contains(Config(), L"crash_dump_enabled_backup=3\r\nlog_event_backup=7\r\n"));
    CNativeInstaller().Uninstall();
    CheckUntouched();
}

TEST_CASE_FIXTURE(CComputer, "crash values that are missing are given back as Windows' defaults") {
    crash.DeleteValue(L"CrashDumpEnabled");
    crash.DeleteValue(L"LogEvent");
    CHECK(Install(kOnce) == L"");
    CHECK(CrashValues() == L"0 0");
    CNativeInstaller().Uninstall();
    CHECK(CrashValues() == L"2 1");
}

TEST_CASE_FIXTURE(CComputer, "the backups of an installation that has removed itself are never used") {
    PersistentSettings::WriteInt(SettingsKeys::kCrashDumpEnabledBackup, 1);
    PersistentSettings::WriteInt(SettingsKeys::kLogEventBackup, 1);
    SUBCASE("by an uninstallation") {}
    SUBCASE("by the next installation") {
        CHECK(Install(kOnce) == L"");
    }
    CNativeInstaller().Uninstall();
    CheckUntouched();
}

TEST_CASE_FIXTURE(CComputer, "a crash value that can't be given back keeps its backup") {
    CHECK(Install(kOnce) == L"");
    FailWrites(L"LogEvent");
    CNativeInstaller().Uninstall();
    CHECK(CrashValues() == L"3 0");
    int backup = 0;
    CHECK(PersistentSettings::ReadInt(SettingsKeys::kLogEventBackup, backup));
    CHECK(backup == 7);
}

TEST_CASE_FIXTURE(CComputer, "what is left of an installation doesn't count as one, and is still removed") {
    CHECK(Install(kEveryBoot) == L"");
    CHECK(CNativeInstaller().IsInstalled());
    SUBCASE("without the program") {
        fs::remove(L"C:\\Win\\System32\\krboottime.exe");
    }
    SUBCASE("without the configuration") {
        fs::remove(L"C:\\Win\\System32\\krboottime.cfg");
    }
    SUBCASE("without the entry") {
        SetList(session, kBootExecute, kChecker + L'|');
    }
    CHECK_FALSE(CNativeInstaller().IsInstalled());
    CNativeInstaller().Uninstall();
    CheckUntouched();
}

TEST_CASE_FIXTURE(CComputer, "a write that fails at any step is reported, and leaves nothing behind") {
    const struct {
        const wchar_t* name;
        bool silently = false;
        bool overInstallation = false;
    } cases[] = {
        {L"krboottime.exe"},
        {L"krboottime.exe", true},
        {L"krboottime.exe", false, true},
        {L"krboottime.cfg"},
        {L"krboottime.cfg", true},
        {L"krboottime.cfg", false, true},
        {L"CrashDumpEnabledBackup"},
        {L"LogEventBackup"},
        {kBootExecute},
        {kPending},
    };
    for (const auto& c : cases) {
        CAPTURE(Narrow(c.name));
        FailWrites(L"nothing");
        if (c.overInstallation)
            CHECK(Install(kEveryBoot) == L"");
        SetList(session, kPending, L"\\??\\C:\\old||" + kDeletion + L'|');
        FailWrites(c.name, c.silently);
        const std::wstring message = Install(kEveryBoot);
        CHECK(message.starts_with(L"Native install failed: "));
        CHECK(Contains(message, c.name));
        CheckUntouched();
    }
}

TEST_CASE_FIXTURE(CComputer, "a file that can't be created is named with the reason") {
    ::SetEnvironmentVariableW(L"WINDIR", L"C:\\Gone");
    CHECK(Install(kOnce) ==
          L"Native install failed: CreateFile C:\\Gone\\System32\\krboottime.exe failed with error code: 0x3");
    CheckUntouched();
}

TEST_CASE_FIXTURE(CComputer, "without WINDIR nothing is installed, and the registry is still put right") {
    CHECK(Install(kEveryBoot) == L"");
    ::SetEnvironmentVariableW(L"WINDIR", nullptr);
    CHECK(Install(kOnce) == L"Native install failed: GetEnvironmentVariable WINDIR failed with error code 0xcb");
    CNativeInstaller().Uninstall();
    CHECK(List(kBootExecute) == kChecker + L'|');
    CHECK(CrashValues() == L"3 7");
    CHECK_FALSE(Config().empty());
}
