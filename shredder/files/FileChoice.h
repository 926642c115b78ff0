#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

// The ways in which the user names files. All give full paths.

std::vector<std::wstring> BrowseForFiles(HWND owner, const std::wstring& title);
enum class EFolderDialog { Classic, NewStyle };

// The title stands above the folders; an initial folder is shown chosen, when there is one.
std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title = {},
                                            const std::wstring& initialFolder = {},
                                            EFolderDialog style = EFolderDialog::Classic);
// Releases the drop.
std::vector<std::wstring> TakeDroppedPaths(HDROP drop);
