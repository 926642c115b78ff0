#pragma once

#include <string_view>

// Whether the whole name matches the mask, without regard to case: "*" stands for any run of characters, none and
// backslashes included, and "?" for one. An empty name or mask throws Exceptions::Exception.
bool MatchWildcard(std::wstring_view name, std::wstring_view mask);
