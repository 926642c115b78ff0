#include "WinKit/Text.h"

#include <algorithm>

std::wstring ToLower(std::wstring_view text) {
    std::wstring lower{text};
    ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

wchar_t ToUpper(wchar_t character) {
    // Paths are mostly ASCII, and are compared by the million.
    constexpr wchar_t kLastAscii = 0x7F;
    if (character <= kLastAscii)
        return character >= L'a' && character <= L'z' ? character - L'a' + L'A' : character;
    ::CharUpperBuffW(&character, 1);
    return character;
}

bool EqualsNoCase(std::wstring_view left, std::wstring_view right) {
    return std::ranges::equal(left, right, [](wchar_t a, wchar_t b) { return a == b || ToUpper(a) == ToUpper(b); });
}

std::string Narrow(std::wstring_view text, UINT codePage) {
    const auto convert = [&](char* buffer, int size) {
        return ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), buffer, size, nullptr,
                                     nullptr);
    };
    std::string narrow(convert(nullptr, 0), '\0');
    convert(narrow.data(), static_cast<int>(narrow.size()));
    return narrow;
}

std::wstring Widen(std::string_view text, UINT codePage) {
    const auto convert = [&](wchar_t* buffer, int size) {
        return ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), buffer, size);
    };
    std::wstring wide(convert(nullptr, 0), L'\0');
    convert(wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::wstring Trim(std::wstring_view text) {
    while (!text.empty() && text.front() <= L' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= L' ')
        text.remove_suffix(1);
    return std::wstring(text);
}

std::vector<std::wstring> Split(std::wstring_view text, wchar_t separator, EEmptyPieces emptyPieces) {
    std::vector<std::wstring> pieces;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start || emptyPieces == EEmptyPieces::Keep)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::wstring ExpandInserts(std::wstring_view pattern, const std::vector<std::wstring>& inserts) {
    std::wstring text;
    while (!pattern.empty()) {
        const size_t index = pattern.size() >= 2 && pattern[0] == L'%' ? pattern[1] - L'1' : inserts.size();
        if (index >= inserts.size()) {
            text += pattern[0];
            pattern.remove_prefix(pattern.starts_with(L"%%") ? 2 : 1);
            continue;
        }
        text += inserts[index];
        pattern.remove_prefix(2);
        if (const size_t formatEnd = pattern.find(L'!', 1); pattern.starts_with(L'!') && formatEnd != pattern.npos)
            pattern.remove_prefix(formatEnd + 1);
    }
    return text;
}
