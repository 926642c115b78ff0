#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace FormatDetail {

std::wstring Print(const wchar_t* format, ...);

template <typename T>
auto Argument(const T& value) {
    if constexpr (requires { value.c_str(); }) {
        return value.c_str();
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else {
        static_assert(std::is_scalar_v<std::decay_t<T>>,
                      "only numbers, pointers and terminated strings can be printed");
        return value;
    }
}

}  // namespace FormatDetail

// printf with Microsoft's meanings: %s and %c are wide, %S and %C narrow, %I64d is 64 bits. Strings and enumerators
// are passed as they are.
template <typename... Args>
std::wstring Format(const wchar_t* format, const Args&... args) {
    return FormatDetail::Print(format, FormatDetail::Argument(args)...);
}

// Whether a text takes the same arguments as a format: the same conversions, in the same order, of the same sizes.
// Flags and widths may differ. A translation that fails this would read arguments that were never passed.
bool HasSameConversions(std::wstring_view text, std::wstring_view format);

// Whether a text reads no argument that the format wouldn't: its conversions are the format's first ones.
bool TakesArgumentsOf(std::wstring_view text, std::wstring_view format);
