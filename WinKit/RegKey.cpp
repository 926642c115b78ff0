#include "WinKit/RegKey.h"

#include <cstring>

LSTATUS CRegKey::Open(HKEY parent, const wchar_t* path, REGSAM access) {
    return ::RegOpenKeyExW(parent, path, 0, access, key_.Put());
}

LSTATUS CRegKey::Create(HKEY parent, const wchar_t* path, REGSAM access) {
    return ::RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key_.Put(), nullptr);
}

LSTATUS CRegKey::Query(const wchar_t* name, DWORD& type, std::vector<uint8_t>& bytes) const {
    DWORD size = sizeof(DWORD);
    LSTATUS status = ERROR_MORE_DATA;
    while (status == ERROR_MORE_DATA) {
        bytes.resize(size);
        status = ::RegQueryValueExW(Get(), name, nullptr, &type, bytes.data(), &size);
    }
    if (status == ERROR_SUCCESS)
        bytes.resize(size);
    return status;
}

LSTATUS CRegKey::ReadBytes(const wchar_t* name, DWORD type, std::vector<uint8_t>& bytes) const {
    std::vector<uint8_t> buffer;
    DWORD storedType = REG_NONE;
    if (const LSTATUS status = Query(name, storedType, buffer))
        return status;
    if (storedType != type)
        return ERROR_INVALID_DATA;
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
    DWORD type = REG_NONE;
    if (const LSTATUS status = Query(name, type, bytes))
        return status;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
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
