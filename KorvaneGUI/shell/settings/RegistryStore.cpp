#include "KorvaneGUI/shell/settings/RegistryStore.h"

#include "WinKit/RegKey.h"

namespace {

constexpr REGSAM kWriteAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

template <typename Action>
HRESULT WithExistingKey(HKEY root, REGSAM access, Action action) {
    CRegKey key;
    const LSTATUS opened = key.Open(root, kSettingsPath, access);
    const LSTATUS status = opened == ERROR_SUCCESS ? action(key) : opened;
    return HRESULT_FROM_WIN32(status);
}

template <typename Action>
HRESULT WithCreatedKey(HKEY root, Action action) {
    CRegKey key;
    const LSTATUS created = key.Create(root, kSettingsPath, kWriteAccess);
    const LSTATUS status = created == ERROR_SUCCESS ? action(key) : created;
    return HRESULT_FROM_WIN32(status);
}

}  // namespace

HRESULT CRegistryStore::Read(const wchar_t* name, int& value) const {
    auto stored = static_cast<DWORD>(value);
    const HRESULT result =
        WithExistingKey(root_, KEY_READ, [&](const CRegKey& key) { return key.ReadDword(name, stored); });
    value = static_cast<int>(stored);
    return result;
}

HRESULT CRegistryStore::Read(const wchar_t* name, std::wstring& value) const {
    return WithExistingKey(root_, KEY_READ, [&](const CRegKey& key) { return key.ReadString(name, value); });
}

HRESULT CRegistryStore::Write(const wchar_t* name, int value) const {
    return WithCreatedKey(root_, [&](const CRegKey& key) { return key.WriteDword(name, static_cast<DWORD>(value)); });
}

HRESULT CRegistryStore::Write(const wchar_t* name, const std::wstring& value) const {
    return WithCreatedKey(root_, [&](const CRegKey& key) { return key.WriteString(name, value); });
}

HRESULT CRegistryStore::Delete(const wchar_t* name) const {
    return WithExistingKey(root_, kWriteAccess, [&](const CRegKey& key) { return key.DeleteValue(name); });
}
