#pragma once

#include <string>

// A failure in words that the user gets to read.
struct Exception {
    std::wstring message;
};
