#pragma once

// doctest as this project uses it: the win32 thread model has no std::mutex, so assertions belong on the test's thread.
#define DOCTEST_CONFIG_NO_MULTITHREADING
#define DOCTEST_CONFIG_SUPER_FAST_ASSERTS
#include <doctest/doctest.h>

#include <string>

#include "WinKit/Text.h"

template <>
struct doctest::StringMaker<std::wstring> {
    static String convert(const std::wstring& text) { return Narrow(text, CP_UTF8).c_str(); }
};
