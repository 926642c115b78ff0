#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The system's dialogs for any one file or folder. They open at the start, unless that is empty.
std::optional<std::wstring> BrowseForFile(HWND owner, const std::wstring& start);
std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& start);
