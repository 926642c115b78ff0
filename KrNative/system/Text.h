#pragma once

#include <string>
#include <string_view>

#include "KrNative/system/Nt.h"

namespace Native {

// The longest text that a UNICODE_STRING holds.
constexpr size_t kMaxCountedLength = 32767;

// To and from the ANSI code page.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// Points into the text, and leaves out what lies beyond kMaxCountedLength.
UNICODE_STRING Counted(std::wstring_view text);

namespace Detail {

std::string Format(size_t limit, const char* format, ...);

template <typename Character>
const Character* Printable(const std::basic_string<Character>& text) {
    return text.c_str();
}

template <typename T>
requires std::is_scalar_v<T> T Printable(T value) {
    return value;
}

}  // namespace Detail

// printf with Microsoft's meanings (%S and %ws are wide), cut to the limit. Strings are passed as they are.
template <typename... Arguments>
std::string Format(size_t limit, const char* format, const Arguments&... arguments) {
    return Detail::Format(limit, format, Detail::Printable(arguments)...);
}

}  // namespace Native
