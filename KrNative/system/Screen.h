#pragma once

#include "KrNative/system/Text.h"

namespace Native {

// Shows a text on the boot screen.
template <typename... Arguments>
void ScreenPrint(const char* format, const Arguments&... arguments) {
    constexpr size_t kMaxLength = 1023;
    const std::wstring text = Widen(Format(kMaxLength, format, arguments...));
    UNICODE_STRING counted = Counted(text);
    ::NtDisplayString(&counted);
}

}  // namespace Native
