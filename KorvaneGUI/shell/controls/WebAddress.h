#pragma once

#include <string>

#include "KorvaneLib/Public/Common/text/LanguageManager.h"

// An address of the string table, filled with the arguments. Empty when neither the build nor the language sets one.
template <typename... Args>
std::wstring LoadWebAddress(UINT id, const Args&... args) {
    std::wstring address = sizeof...(args) > 0 ? LoadFormat(id) : LoadText(id);
    // For translators even an empty text begins with its id.
    if (address.find(L"://") == address.npos)
        return {};
    if constexpr (sizeof...(args) > 0)
        address = Format(address.c_str(), args...);
    return address;
}
