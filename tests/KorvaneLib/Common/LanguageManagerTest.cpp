#include "KorvaneLib/Public/Common/text/LanguageManager.h"

#include <filesystem>
#include <fstream>

#include "KorvaneLib/res/StringIds.h"
#include "WinKit/Module.h"
#include "tests/support/Test.h"

using namespace std::string_literals;

namespace {

constexpr int kGerman = 1031;

struct SProgramFolder {
    SProgramFolder() { std::filesystem::create_directories(path + L"lang"); }
    ~SProgramFolder() { std::filesystem::remove_all(path); }

    void Install(const wchar_t* source, const wchar_t* name) const {
        std::filesystem::copy_file(GetModuleDirectory() + source, path + name);
    }

    const std::wstring path = GetModuleDirectory() + L"Translated\\";
};

}  // namespace

TEST_CASE_FIXTURE(SProgramFolder, "each language is listed once, and a file that is no language library is skipped") {
    CHECK(CLanguageManager{path}.GetLanguages() == std::vector{CLanguageManager::kEnglish});

    std::ofstream{std::filesystem::path{path + L"lang\\lang-1025.dll"}} << "MZ, but no more";
    Install(L"..\\windows\\system32\\version.dll", L"lang\\lang-1026.dll");
    Install(L"GermanTexts.dll", L"lang-1031.dll");
    CHECK(CLanguageManager{path}.GetLanguages() == std::vector{CLanguageManager::kEnglish, kGerman});
    Install(L"GermanTexts.dll", L"lang\\lang-1031.dll");
    CHECK(CLanguageManager{path}.GetLanguages() == std::vector{CLanguageManager::kEnglish, kGerman});
    // Each entry of the list loads the library of its number, so a second library of that number would only repeat it.
    Install(L"GermanTexts.dll", L"lang\\lang-1031-old.dll");
    CHECK(CLanguageManager{path}.GetLanguages() == std::vector{CLanguageManager::kEnglish, kGerman});
}

TEST_CASE_FIXTURE(SProgramFolder,
                  "texts come from the chosen library, whose code never runs, and else from the program") {
    Install(L"GermanTexts.dll", L"lang\\lang-1031.dll");
    std::ofstream{std::filesystem::path{path + L"lang-1031.dll"}} << "hidden by the one in the folder";
    CLanguageManager manager{path};
    std::vector<std::wstring> seen;
    manager.ConnectLanguageChanged([&] { seen.push_back(manager.GetString(IDS_READY)); });

    constexpr int kFrench = 1036;
    for (const int language : {CLanguageManager::kEnglish, kGerman, kFrench, kGerman})
        manager.SetLanguage(language);
    CHECK(seen == std::vector{L"Ready"s, L"Bereit für alles"s, L"Ready"s, L"Bereit für alles"s});
    CHECK(manager.GetString(IDS_LOCAL_DISK) == L"Local Disk"s);
    CHECK(manager.GetString(1).empty());
    // This translation would read a second argument that nobody passes.
    CHECK(manager.GetString(IDS_STATUS_MESSAGE) == L"Meldung: %s von %S"s);
    CHECK(manager.GetFormat(IDS_STATUS_MESSAGE) == L"%s"s);
    CHECK(::GetEnvironmentVariableW(L"LANGUAGE_LIBRARY_RAN", nullptr, 0) == 0);

    manager.EnableTranslateMode();
    CHECK(manager.GetString(IDS_READY) == L"(10149) Bereit für alles"s);
    CHECK(manager.GetString(0).empty());

    // Once released, the library's texts are gone and nobody hears of a change.
    manager.Release();
    CHECK(manager.GetString(IDS_READY) == L"(10149) Ready"s);
    manager.SetLanguage(kGerman);
    CHECK(seen.size() == 4);
}

TEST_CASE("a language that isn't in the table is named by the system") {
    CHECK(CLanguageManager::GetLanguageName(1036) == L"Français (French)"s);
    CHECK(CLanguageManager::GetLanguageName(1061) == L"Estonian"s);
}
