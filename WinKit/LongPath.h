#pragma once

#include <windows.h>

#include <string>

// The form in which file calls accept a full path ("D:\...") of any length. Paths that fit are left as they are.
inline std::wstring ToLongPath(const std::wstring& path) {
    return path.size() >= MAX_PATH && path[1] == L':' ? L"\\\\?\\" + path : path;
}
