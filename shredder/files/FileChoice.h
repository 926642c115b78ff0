#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

// The ways in which the user names files. All give full paths.

std::vector<std::wstring> BrowseForFiles(HWND owner, const std::wstring& title);
std::optional<std::wstring> BrowseForFolder(HWND owner);
// Releases the drop.
std::vector<std::wstring> TakeDroppedPaths(HDROP drop);
