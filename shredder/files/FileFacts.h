#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

// What the windows show about files. Where the system has no answer, these give an empty or zero one.

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
int64_t GetFileSize64(const std::wstring& path);
// When it was last written, in local time.
std::wstring GetFileDate(const std::wstring& path);
std::wstring FormatSize(int64_t size);

// A link counts as empty, as it does for the console tool.
bool FolderHasEntries(const std::wstring& folder);
std::vector<std::wstring> GetFolderEntries(const std::wstring& folder);

// Small icons, in a list that belongs to the system.
HIMAGELIST GetSystemImages();
int GetSystemIconIndex(const std::wstring& path);
std::wstring GetShellTypeName(const std::wstring& path);
