#include "WinKit/RegKey.h"

#include <cstring>

LSTATUS CRegKey::Open(HKEY parent, const wchar_t* path, REGSAM access) {
    return ::RegOpenKeyExW(parent, path, 0, access, key_.Put());
}

LSTATUS CRegKey::Create(HKEY parent, const wchar_t* path, REGSAM access) {
    return ::RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key_.Put(), nullptr);
}

LSTATUS CRegKey::ReadBytes(const wchar_t* name, DWORD type, std::vector<uint8_t>& bytes) const {
    std::vector<uint8_t> buffer;
    DWORD size = sizeof(DWORD);
    DWORD storedType = REG_NONE;
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        buffer.resize(size);
        status = ::RegQueryValueExW(Get(), name, nullptr, &storedType, buffer.data(), &size);
    }
    if (status != ERROR_SUCCESS)
        return status;
    if (storedType != type)
        return ERROR_INVALID_DATA;
    buffer.resize(size);
    bytes = std::move(buffer);
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::ReadDword(const wchar_t* name, DWORD& value) const {
    std::vector<uint8_t> bytes;
    if (const LSTATUS status = ReadBytes(name, REG_DWORD, bytes))
        return status;
    if (bytes.size() != sizeof value)
        return ERROR_INVALID_DATA;
    std::memcpy(&value, bytes.data(), sizeof value);
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::ReadString(const wchar_t* name, std::wstring& text) const {
    std::vector<uint8_t> bytes;
    if (const LSTATUS status = ReadBytes(name, REG_SZ, bytes))
        return status;
    // The registry doesn't insist that a string is stored with its terminator.
    const std::wstring_view stored{reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)};
    text = stored.substr(0, stored.find(L'\0'));
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::WriteBytes(const wchar_t* name, DWORD type, std::span<const std::byte> bytes) const {
    return ::RegSetValueExW(Get(), name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                            static_cast<DWORD>(bytes.size()));
}

LSTATUS CRegKey::WriteDword(const wchar_t* name, DWORD value) const {
    return WriteBytes(name, REG_DWORD, std::as_bytes(std::span{&value, 1}));
}

LSTATUS CRegKey::WriteString(const wchar_t* name, const std::wstring& text) const {
    return WriteBytes(name, REG_SZ, std::as_bytes(std::span{text.c_str(), text.size() + 1}));
}
