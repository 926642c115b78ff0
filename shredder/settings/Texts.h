#pragma once

#include <map>
#include <string>
#include <string_view>

// The ids of the language files.
enum class EText {
    Help = 10004,
    Name = 10009,
    Size = 10011,
    Stop = 10013,
    Close = 10014,
    Remove = 10031,
    Warning = 10044,
    Information = 10045,
    TotalSize = 19026,
    FreeSpace = 19027,
    SecureDelete = 22001,
    ShredDescription = 22002,
    Type = 22003,
    AddFiles = 22004,
    AddFolder = 22005,
    Delete = 22006,
    Passes = 22007,
    Folder = 22008,
    ShredQuestion = 22009,
    Shredding = 22010,
    Done = 22011,
    DateModified = 22012,
    WipeDescription = 22013,
    SelectDrives = 22014,
    WipeNow = 22015,
    Wiping = 22016,
    WipeStopped = 22017,
    WipeSucceeded = 22018,
    WipeFreeSpace = 22019,
};

// The "id=text" lines of one language file: UTF-8 or UTF-16 after a byte-order mark, else ANSI.
class CTextList {
public:
    CTextList() = default;
    explicit CTextList(std::string_view bytes);
    // Throws Exception.
    static CTextList Load(const std::wstring& path);

    std::wstring Find(EText id) const;

private:
    std::map<std::wstring, std::wstring> texts_;
};

void SetLanguageTexts(CTextList chosen, CTextList english);

// The chosen language's text, or else the English one, with s for "%s" and s2 for "%s2". The first is for controls
// that take "&" to mark an access key, the second for places that show it as it is.
std::wstring GetLangText(EText id, std::wstring_view s = {}, std::wstring_view s2 = {});
std::wstring GetPlainLangText(EText id, std::wstring_view s = {}, std::wstring_view s2 = {});
