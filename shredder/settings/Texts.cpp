#include "shredder/settings/Texts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "WinKit/Text.h"
#include "shredder/Exception.h"

namespace {

CTextList chosenTexts;
CTextList englishTexts;

std::wstring Decode(std::string_view bytes) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kUtf16Mark = "\xFF\xFE";
    if (bytes.starts_with(kUtf8Mark))
        return Widen(bytes.substr(kUtf8Mark.size()), CP_UTF8);
    if (!bytes.starts_with(kUtf16Mark))
        return Widen(bytes);
    bytes.remove_prefix(kUtf16Mark.size());
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to) {
    for (size_t place = text.find(from); place != text.npos; place = text.find(from, place + to.size()))
        text.replace(place, from.size(), to);
    return text;
}

}  // namespace

CTextList::CTextList(std::string_view bytes) {
    std::wstring text = Decode(bytes);
    std::ranges::replace(text, L'\r', L'\n');
    for (const std::wstring& line : Split(text, L'\n', EEmptyPieces::Skip)) {
        if (const size_t equals = line.find(L'='); equals != line.npos)
            texts_.emplace(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
}

CTextList CTextList::Load(const std::wstring& path) {
    const FileHandle file{
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
    std::string bytes(file ? ::GetFileSize(file.Get(), nullptr) : 0, '\0');
    DWORD read = 0;
    if (!file || !::ReadFile(file.Get(), bytes.data(), bytes.size(), &read, nullptr))
        throw Exception{Format(L"Cannot open file \"%s\". %s", path, FormatHResultMessage(LastErrorResult()))};
    return CTextList({bytes.data(), read});
}

std::wstring CTextList::Find(EText id) const {
    const auto found = texts_.find(std::to_wstring(static_cast<int>(id)));
    return found == texts_.end() ? std::wstring() : found->second;
}

void SetLanguageTexts(CTextList chosen, CTextList english) {
    chosenTexts = std::move(chosen);
    englishTexts = std::move(english);
}

std::wstring GetLangText(EText id, std::wstring_view s, std::wstring_view s2) {
    return ReplaceAll(GetPlainLangText(id, s, s2), L"&", L"&&");
}

std::wstring GetPlainLangText(EText id, std::wstring_view s, std::wstring_view s2) {
    std::wstring text = chosenTexts.Find(id);
    if (text.empty())
        text = englishTexts.Find(id);
    text = ReplaceAll(ReplaceAll(text, L"%s2", s2), L"%s", s);
    return text.erase(0, text.find_first_not_of(L" \t"));
}
