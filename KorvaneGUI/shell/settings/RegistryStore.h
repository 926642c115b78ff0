#pragma once

#include "KorvaneGUI/shell/settings/SettingsStore.h"

class CRegistryStore final : public ISettingsStore {
public:
    explicit CRegistryStore(HKEY root) : root_(root) {}

    HRESULT Read(const wchar_t* name, int& value) const override;
    HRESULT Read(const wchar_t* name, std::wstring& value) const override;
    HRESULT Write(const wchar_t* name, int value) const override;
    HRESULT Write(const wchar_t* name, const std::wstring& value) const override;
    HRESULT Delete(const wchar_t* name) const override;

private:
    HKEY root_;
};
