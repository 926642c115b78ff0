#pragma once

#include <string>
#include <type_traits>

#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace WebAddressDetail {

template <typename T>
constexpr const wchar_t* ConversionOf() {
    return std::is_integral_v<T> || std::is_enum_v<T> ? L"%d" : L"%s";
}

}  // namespace WebAddressDetail

// An address of the string table, filled with the arguments. Empty when neither the build nor the language sets one,
// and when it would read other arguments than those given.
template <typename... Args>
std::wstring LoadWebAddress(UINT id, const Args&... args) {
    std::wstring address = LoadText(id);
    // For translators even an empty text begins with its id.
    if (address.find(L"://") == address.npos)
        return {};
    if constexpr (sizeof...(args) > 0) {
        // The build may leave the program's own address empty, so what the arguments fill is the measure.
        const std::wstring given = (std::wstring{WebAddressDetail::ConversionOf<Args>()} + ...);
        if (!TakesArgumentsOf(address, given))
            return {};
        address = Format(address.c_str(), args...);
    }
    return address;
}
