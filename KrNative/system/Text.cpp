#include "KrNative/system/Text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Native {

std::wstring Widen(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    ULONG bytes = 0;
    ::RtlMultiByteToUnicodeN(wide.data(), wide.size() * sizeof(wchar_t), &bytes, text.data(), text.size());
    wide.resize(bytes / sizeof(wchar_t));
    return wide;
}

std::string Narrow(std::wstring_view text) {
    constexpr size_t kMaxBytesPerCharacter = 3;
    std::string narrow(text.size() * kMaxBytesPerCharacter, '\0');
    ULONG bytes = 0;
    ::RtlUnicodeToMultiByteN(narrow.data(), narrow.size(), &bytes, text.data(), text.size() * sizeof(wchar_t));
    narrow.resize(bytes);
    return narrow;
}

UNICODE_STRING Counted(std::wstring_view text) {
    const auto bytes = static_cast<USHORT>(std::min(text.size(), kMaxCountedLength) * sizeof(wchar_t));
    return {bytes, bytes, const_cast<wchar_t*>(text.data())};
}

std::string Detail::Format(size_t limit, const char* format, ...) {
    std::string buffer(limit, '\0');
    va_list arguments;
    va_start(arguments, format);
    ::_vsnprintf(buffer.data(), limit, format, arguments);
    va_end(arguments);
    return buffer.c_str();
}

}  // namespace Native
