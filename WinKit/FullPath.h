#pragma once

#include <windows.h>

#include <string>

// The path as seen from the current folder; empty when it is no path.
inline std::wstring GetFullPath(const std::wstring& path) {
    std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), full.size(), full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}
