#pragma once

#include <windows.h>

#include <string>

// Single values in the current store, for the window thread alone. A failure is logged; a read that fails returns false
// and leaves the variable, and so its default, alone.
namespace PersistentSettings {

bool ReadInt(const wchar_t* name, int& value);
void WriteInt(const wchar_t* name, int value);

// The root means nothing to the INI file.
bool ReadString(const wchar_t* name, std::wstring& value, HKEY root = HKEY_CURRENT_USER);
void WriteString(const wchar_t* name, const std::wstring& value);

void DeleteValue(const wchar_t* name);

}  // namespace PersistentSettings
