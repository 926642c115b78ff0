#include "KorvaneGUI/boottime/MultiString.h"

#include <span>
#include <string_view>

#include "WinKit/Text.h"

namespace {

// The last string's terminator, and the list's.
constexpr std::wstring_view kEnd{L"\0\0", 2};

}  // namespace

LSTATUS ReadMultiString(const CRegKey& key, const wchar_t* name, MultiString& strings) {
    std::vector<uint8_t> bytes;
    if (const LSTATUS status = key.ReadBytes(name, REG_MULTI_SZ, bytes))
        return status;
    if (bytes.size() % sizeof(wchar_t) != 0)
        return ERROR_INVALID_DATA;
    const std::wstring_view text{reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)};
    // Programs store an empty list as two NULs, one or none.
    if (kEnd.starts_with(text))
        strings.clear();
    else if (text.ends_with(kEnd))
        strings = Split(text.substr(0, text.size() - kEnd.size()), L'\0', EEmptyPieces::Keep);
    else
        return ERROR_INVALID_DATA;
    return ERROR_SUCCESS;
}

LSTATUS WriteMultiString(const CRegKey& key, const wchar_t* name, const MultiString& strings) {
    std::wstring text;
    for (const std::wstring& string : strings)
        text += string + L'\0';
    text.append(strings.empty() ? kEnd.size() : 1, L'\0');
    return key.WriteBytes(name, REG_MULTI_SZ, std::as_bytes(std::span{text}));
}
