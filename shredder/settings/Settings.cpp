#include "shredder/settings/Settings.h"

#include <string>

#include "WinKit/Module.h"
#include "WinKit/RegKey.h"
#include "shredder/files/FileFacts.h"
#include "shredder/settings/Texts.h"

namespace {

constexpr wchar_t kFamilyKey[] = L"SOFTWARE\\FenwoldSoft\\Fenwold Radavozav";
constexpr wchar_t kSettingsKey[] = L"Software\\FenwoldSoft\\Fenwold Radavozav\\Settings";
constexpr wchar_t kEnglish[] = L"english.lng";

CRegKey OpenKey(const wchar_t* path) {
    CRegKey key;
    key.Create(HKEY_CURRENT_USER, path, KEY_READ | KEY_WRITE);
    return key;
}

// A value that names a file in the folder; it is reset when there is no such file.
std::wstring ReadFileName(const CRegKey& key, const wchar_t* name, const std::wstring& folder,
                          const std::wstring& fallback) {
    std::wstring value;
    if (key.ReadString(name, value) == ERROR_SUCCESS && FileExists(folder + value))
        return value;
    key.WriteString(name, fallback);
    return fallback;
}

void WriteIfMissing(const CRegKey& key, const wchar_t* name, DWORD value) {
    if (DWORD stored = 0; key.ReadDword(name, stored) == ERROR_FILE_NOT_FOUND)
        key.WriteDword(name, value);
}

}  // namespace

void LoadLanguages() {
    const std::wstring folder = GetModuleDirectory() + L"languages\\";
    const CRegKey key = OpenKey(kFamilyKey);
    const std::wstring language = ReadFileName(key, L"Language", folder, kEnglish);
    ReadFileName(key, L"Skin", {}, GetModuleDirectory() + L"skins\\Default\\skin.ini");
    SetLanguageTexts(CTextList::Load(folder + language), CTextList::Load(folder + kEnglish));
}

void LoadPortableSettings() {
    const CRegKey key = OpenKey(kSettingsKey);
    WriteIfMissing(key, L"BackupsMax", 60);
    WriteIfMissing(key, L"BackupsDelete", 1);
}
