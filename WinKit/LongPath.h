#pragma once

#include <windows.h>

#include <string>

// The form in which file calls accept a full path ("D:\...") of any length. Paths that fit are left as they are.
inline std::wstring ToLongPath(const std::wstring& path) {
    return path.size() >= MAX_PATH && path[1] == L':' ? L"\\\\?\\" + path : path;
}

// The same for a full path made of names that the file system gave, which have to be taken letter for letter: otherwise
// "notes." would open "notes", and "aux.c" a device.
inline std::wstring ToExactPath(const std::wstring& path) {
    return path.size() > 2 && path[1] == L':' && path[2] == L'\\' ? L"\\\\?\\" + path : path;
}
