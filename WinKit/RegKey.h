#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "WinKit/Handle.h"

// An open registry key. Every call returns the system's error code and leaves its output alone when it fails.
class CRegKey {
public:
    LSTATUS Open(HKEY parent, const wchar_t* path, REGSAM access);
    LSTATUS Create(HKEY parent, const wchar_t* path, REGSAM access);
    HKEY Get() const { return key_.Get(); }

    // A value of another type than the one asked for gives ERROR_INVALID_DATA.
    LSTATUS ReadBytes(const wchar_t* name, DWORD type, std::vector<uint8_t>& bytes) const;
    LSTATUS ReadDword(const wchar_t* name, DWORD& value) const;
    // Takes REG_EXPAND_SZ as well, and returns its text unexpanded, as the registry holds it.
    LSTATUS ReadString(const wchar_t* name, std::wstring& text) const;

    LSTATUS WriteBytes(const wchar_t* name, DWORD type, std::span<const std::byte> bytes) const;
    LSTATUS WriteDword(const wchar_t* name, DWORD value) const;
    LSTATUS WriteString(const wchar_t* name, const std::wstring& text) const;

    LSTATUS DeleteValue(const wchar_t* name) const { return ::RegDeleteValueW(Get(), name); }

private:
    LSTATUS Query(const wchar_t* name, DWORD& type, std::vector<uint8_t>& bytes) const;
    static void Close(HKEY key) { ::RegCloseKey(key); }

    UniqueHandle<HKEY, Close> key_;
};
