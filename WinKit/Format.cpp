#include "WinKit/Format.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

// The underscored functions are the system's own; MinGW replaces the standard ones with others in which %s is narrow.
std::wstring FormatDetail::Print(const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = ::_vscwprintf(format, arguments);
    va_end(arguments);

    std::wstring text(std::max(length, 0), L'\0');
    va_start(arguments, format);
    ::_vsnwprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    return text;
}

namespace {

// What each conversion takes from the arguments: its '*' widths, its size prefix and its type.
std::vector<std::wstring> Conversions(std::wstring_view text) {
    constexpr std::wstring_view kFlags = L"-+ #0";
    constexpr std::wstring_view kWidth = L"*0123456789";
    constexpr std::wstring_view kSizes[] = {L"I64", L"I32", L"hh", L"ll", L"h", L"l",
                                            L"L",   L"w",   L"I",  L"j",  L"z", L"t"};
    std::vector<std::wstring> conversions;
    for (size_t at = text.find(L'%'); at != text.npos; at = text.find(L'%', at)) {
        if (++at < text.size() && text[at] == L'%') {
            ++at;
            continue;
        }
        std::wstring taken;
        const auto skip = [&](std::wstring_view characters) {
            while (at < text.size() && characters.find(text[at]) != characters.npos) {
                if (text[at] == L'*')
                    taken += L'*';
                ++at;
            }
        };
        skip(kFlags);
        skip(kWidth);
        if (at < text.size() && text[at] == L'.') {
            ++at;
            skip(kWidth);
        }
        for (const std::wstring_view size : kSizes) {
            if (text.substr(at).starts_with(size)) {
                taken += size;
                at += size.size();
                break;
            }
        }
        // A '%' at the very end is kept as a conversion of its own, so that it must stand in both texts.
        taken += at < text.size() ? text[at++] : L'%';
        conversions.push_back(taken);
    }
    return conversions;
}

}  // namespace

bool HasSameConversions(std::wstring_view text, std::wstring_view format) {
    return Conversions(text) == Conversions(format);
}

bool TakesArgumentsOf(std::wstring_view text, std::wstring_view format) {
    const std::vector<std::wstring> taken = Conversions(text);
    const std::vector<std::wstring> given = Conversions(format);
    return taken.size() <= given.size() && std::equal(taken.begin(), taken.end(), given.begin());
}
