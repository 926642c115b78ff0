#pragma once

#include <windows.h>

#include <string>

// The program's registry key, and the name of the one section of its INI file.
constexpr wchar_t kSettingsPath[] = L"Software\\Halvenor\\Korvane";

// A place where settings are kept. A read that fails leaves its output alone.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual HRESULT Read(const wchar_t* name, int& value) const = 0;
    virtual HRESULT Read(const wchar_t* name, std::wstring& value) const = 0;
    virtual HRESULT Write(const wchar_t* name, int value) const = 0;
    virtual HRESULT Write(const wchar_t* name, const std::wstring& value) const = 0;
    virtual HRESULT Delete(const wchar_t* name) const = 0;
};
