#include "KorvaneLib/Public/Common/text/LanguageManager.h"

#include <algorithm>
#include <optional>

#include "KorvaneLib/Public/Common/text/Numbers.h"
#include "KorvaneLib/res/StringIds.h"
#include "WinKit/Module.h"

namespace {

constexpr const wchar_t* kLibraryFolders[] = {L"lang\\", L""};

constexpr struct {
    int language;
    const wchar_t* name;
} kLanguageNames[] = {
    {1033, L"English"},
    {1031, L"Deutsch (German)"},
    {1036, L"Français (French)"},
    {1034, L"Español (Spanish)"},
    {1043, L"Nederlands (Dutch)"},
    {1040, L"Italiano (Italian)"},
    {2070, L"Português (Portuguese)"},
    {1046, L"Português do Brasil (Brazilian Portuguese)"},
    {1027, L"Català (Catalan)"},
    {1110, L"Galician"},
    {1053, L"Svenska (Swedish)"},
    {1044, L"Norwegian"},
    {1035, L"Suomi (Finnish)"},
    {1030, L"Danish"},
    {1029, L"Ceský (Czech)"},
    {1051, L"Slovak"},
    {1048, L"Romana (Romanian)"},
    {1026, L"Bulgarian"},
    {1052, L"Albanian"},
    {1032, L"Greek"},
    {1055, L"Türkçe (Turkish)"},
    {1049, L"Russian"},
    {1045, L"Polski (Polish)"},
    {1038, L"Magyar (Hungarian)"},
    {1063, L"Lietuviu (Lithuanian)"},
    {3098, L"Serbian (Cyrillic)"},
    {2074, L"Serbian (Latin)"},
    {1071, L"Macedonian"},
    {5146, L"Bosnian"},
    {1037, L"Hebrew"},
    {1025, L"Arabic"},
    {1041, L"Japanese"},
    {1028, L"Chinese (Traditional)"},
    {2052, L"Chinese (Simplified)"},
    {1042, L"Korean"},
};

// The programs run elevated, so a library is mapped for its resources and its code never runs.
LibraryHandle LoadLanguageLibrary(const std::wstring& path) {
    return LibraryHandle{path.empty() ? nullptr : ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)};
}

std::optional<int> ReadDeclaredLanguage(const std::wstring& path) {
    constexpr size_t kMostDigits = 5;
    const LibraryHandle library = LoadLanguageLibrary(path);
    const std::wstring text = library ? LoadStringResource(library.Get(), IDS_LANGUAGE_ID) : std::wstring{};
    if (text.empty() || text.size() > kMostDigits || text.find_first_not_of(L"0123456789") != text.npos)
        return std::nullopt;
    return StringToInt(text);
}

}  // namespace

CLanguageManager& CLanguageManager::GetInstance() {
    // Never destroyed: a worker may still ask for a text while the process exits.
    static auto& instance = *new CLanguageManager(GetModuleDirectory());
    return instance;
}

void CLanguageManager::DestroyInstance() {
    GetInstance().Release();
}

std::wstring CLanguageManager::GetLanguageName(int language) {
    for (const auto& known : kLanguageNames) {
        if (known.language == language)
            return known.name;
    }
    wchar_t name[MAX_PATH] = {};
    ::GetLocaleInfoW(language, LOCALE_SENGLANGUAGE, name, MAX_PATH);
    return name;
}

CLanguageManager::CLanguageManager(std::wstring programFolder) : programFolder_(std::move(programFolder)) {
    for (const wchar_t* folder : kLibraryFolders)
        FindLanguagesIn(programFolder_ + folder);
}

std::wstring CLanguageManager::GetString(UINT id) const {
    return LookUp(id, [](const std::wstring&, const std::wstring&) { return true; });
}

std::wstring CLanguageManager::GetFormat(UINT id) const {
    return LookUp(id, [](const std::wstring& translated, const std::wstring& own) {
        return HasSameConversions(translated, own);
    });
}

std::wstring CLanguageManager::LookUp(UINT id, bool (*accepts)(const std::wstring&, const std::wstring&)) const {
    if (id == 0)
        return {};
    const std::lock_guard lock{lock_};
    const std::wstring own = LoadStringResource(::GetModuleHandleW(nullptr), id);
    std::wstring text = library_ ? LoadStringResource(library_.Get(), id) : std::wstring{};
    if (text.empty() || !accepts(text, own))
        text = own;
    return translateMode_ ? Format(L"(%d) ", id) + text : text;
}

void CLanguageManager::SetLanguage(int language) {
    {
        const std::lock_guard lock{lock_};
        library_ = language == kEnglish ? LibraryHandle{} : LoadLanguageLibrary(GetLanguageDllPath(language));
    }
    languageChanged_();
}

void CLanguageManager::Release() {
    languageChanged_.DisconnectAll();
    const std::lock_guard lock{lock_};
    library_ = {};
}

void CLanguageManager::EnableTranslateMode() {
    const std::lock_guard lock{lock_};
    translateMode_ = true;
}

void CLanguageManager::FindLanguagesIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW((folder + L"lang-*.dll").c_str(), &found)};
    if (!search)
        return;
    do {
        const auto language = ReadDeclaredLanguage(folder + found.cFileName);
        if (language && std::ranges::find(languages_, *language) == languages_.end())
            languages_.push_back(*language);
    } while (::FindNextFileW(search.Get(), &found));
}

std::wstring CLanguageManager::GetLanguageDllPath(int language) const {
    for (const wchar_t* folder : kLibraryFolders) {
        std::wstring path = Format(L"%s%slang-%d.dll", programFolder_, folder, language);
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return path;
    }
    return {};
}
