#include <climits>
#include <filesystem>
#include <fstream>

#include "KorvaneGUI/shell/settings/IniFileStore.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "WinKit/Handle.h"
#include "WinKit/RegKey.h"
#include "tests/KorvaneGUI/shell/CleanSettings.h"
#include "tests/support/Test.h"

using namespace PersistentSettings;
using namespace SettingsKeys;

namespace {

constexpr int kUntouched = -77;

int Number(const wchar_t* name) {
    int value = kUntouched;
    ReadInt(name, value);
    return value;
}

std::wstring Text(const wchar_t* name) {
    std::wstring text = L"untouched";
    ReadString(name, text);
    return text;
}

bool RegistryKeyExists() {
    return CRegKey().Open(HKEY_CURRENT_USER, kSettingsPath, KEY_READ) == ERROR_SUCCESS;
}

void WriteHostFile(const std::wstring& path, const std::string& contents) {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << contents;
}

}  // namespace

TEST_CASE_FIXTURE(CCleanSettings, "both stores give back what was written, until it is deleted") {
    for (const EStorageMode mode : {EStorageMode::Registry, EStorageMode::IniFile}) {
        CAPTURE(mode);
        CConfigStoragePolicy::SwitchMode(mode);
        for (const int number : {0, -5, INT_MAX, INT_MIN}) {
            WriteInt(L"number", number);
            CHECK(Number(L"number") == number);
        }
        for (const std::wstring& text : {std::wstring(L"D:\\\u65e5\u672c\\\u0416"), std::wstring(254, L'a'),
                                         std::wstring(255, L'b'), std::wstring(3000, L'c')}) {
            WriteString(L"text", text);
            CHECK(Text(L"text") == text);
        }
        DeleteValue(L"text");
        CHECK(Text(L"text") == L"untouched");
        CHECK(Number(L"number") == INT_MIN);
    }
}

TEST_CASE_FIXTURE(CCleanSettings, "a registry value of the wrong type leaves the default") {
    WriteString(L"text", L"12");
    WriteInt(L"number", 12);
    CHECK(Number(L"text") == kUntouched);
    CHECK(Text(L"number") == L"untouched");
}

TEST_CASE_FIXTURE(CCleanSettings, "an INI file written by hand is read leniently and keeps its encoding") {
    WriteHostFile(GetIniFilePath(),
                  "[Software\\Halvenor\\Korvane]\r\nempty=\r\nmixed=12abc\r\nword=abc\r\n"
                  "long=000000000000000012\r\nfifteen=000000000000012\r\n");
    InitPersistentSettings();
    CHECK(Number(L"empty") == kUntouched);
    CHECK(Number(L"mixed") == 12);
    CHECK(Number(L"word") == 0);
    // A number is read from its first fifteen characters.
    CHECK(Number(L"long") == 0);
    CHECK(Number(L"fifteen") == 12);

    WriteInt(L"added", 1);
    CHECK(std::ifstream(std::filesystem::path(GetIniFilePath())).get() == '[');
}

TEST_CASE("a file beside the program chooses the INI store and removes the registry key") {
    const struct {
        std::wstring file;
        bool useIniFile, forced;
    } cases[] = {
        {GetModuleDirectory() + L"other.dat", false, false},
        {GetIniFilePath(), true, false},
        {CCleanSettings::PortableMarker(), true, true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.file);
        const CCleanSettings clean;
        WriteInt(L"old", 1);
        WriteHostFile(c.file, "");
        InitPersistentSettings();
        WriteInt(L"new", 2);
        CHECK(SettingsValues::GetBool(kUseIniFile) == c.useIniFile);
        CHECK(SettingsValues::GetBool(kForceUseOfIniFile) == c.forced);
        CHECK(RegistryKeyExists() == !c.useIniFile);
        CHECK(std::filesystem::exists(GetIniFilePath()) == c.useIniFile);
    }
}

TEST_CASE_FIXTURE(CCleanSettings, "a switch of store removes the old one and takes the crash-control backups along") {
    WriteInt(kCrashDumpEnabledBackup, 7);

    REQUIRE(EnableIniFile(true));
    CHECK_FALSE(RegistryKeyExists());
    CHECK(Number(kCrashDumpEnabledBackup) == 7);
    CHECK(Number(kLogEventBackup) == kUntouched);
    WriteInt(kLogEventBackup, 0);

    REQUIRE(EnableIniFile(false));
    CHECK_FALSE(std::filesystem::exists(GetIniFilePath()));
    CHECK(Number(kCrashDumpEnabledBackup) == 7);
    CHECK(Number(kLogEventBackup) == 0);
}

TEST_CASE_FIXTURE(CCleanSettings, "the registry is kept when the INI file cannot be written") {
    WriteInt(L"precious", 1);
    const std::filesystem::path obstacle = GetIniFilePath();
    std::filesystem::create_directory(obstacle);
    SettingsValues::SetBool(kUseIniFile, true);

    CHECK_FALSE(EnableIniFile(true));
    CHECK_FALSE(SettingsValues::GetBool(kUseIniFile));
    CHECK(Number(L"precious") == 1);
    std::filesystem::remove(obstacle);
}

TEST_CASE_FIXTURE(CCleanSettings, "the INI file stays the store for as long as it cannot be deleted") {
    CHECK(EnableIniFile(false));
    REQUIRE(EnableIniFile(true));
    WriteInt(L"precious", 1);
    {
        const FileHandle held{::CreateFileW(GetIniFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, 0, nullptr)};
        REQUIRE(held);
        SettingsValues::SetBool(kUseIniFile, false);
        CHECK_FALSE(EnableIniFile(false));
        CHECK(SettingsValues::GetBool(kUseIniFile));
        CHECK(CConfigStoragePolicy::GetMode() == EStorageMode::IniFile);
        CHECK(Number(L"precious") == 1);
    }
    CHECK(EnableIniFile(false));
    CHECK(CConfigStoragePolicy::GetMode() == EStorageMode::Registry);
    CHECK_FALSE(std::filesystem::exists(GetIniFilePath()));
}

TEST_CASE_FIXTURE(CCleanSettings, "an INI file that is new or empty gets the mark of UTF-16 before its first line") {
    // Windows writes a file without the mark in the ANSI code page.
    for (const bool made : {false, true}) {
        CAPTURE(made);
        ::DeleteFileW(GetIniFilePath().c_str());
        if (made)
            WriteHostFile(GetIniFilePath(), "");
        REQUIRE(CIniFileStore(GetIniFilePath()).PrepareForWriting() == S_OK);
        std::ifstream file(std::filesystem::path(GetIniFilePath()), std::ios::binary);
        CHECK(file.get() == 0xFF);
        CHECK(file.get() == 0xFE);
    }
}

TEST_CASE_FIXTURE(CCleanSettings, "an INI value that cannot be read fails with the system's reason, else as missing") {
    CConfigStoragePolicy::SwitchMode(EStorageMode::IniFile);
    WriteInt(L"number", 5);
    int value = kUntouched;
    ::SetLastError(ERROR_ACCESS_DENIED);
    CHECK(CConfigStoragePolicy::OpenStore()->Read(L"absent", value) == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    {
        const FileHandle held{::CreateFileW(GetIniFilePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr)};
        REQUIRE(held);
        const HRESULT result = CConfigStoragePolicy::OpenStore()->Read(L"number", value);
        CHECK(FAILED(result));
        CHECK(result != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    }
    CHECK(value == kUntouched);
    CHECK(CConfigStoragePolicy::OpenStore()->Read(L"number", value) == S_OK);
    CHECK(value == 5);
}
