#pragma once

#include <utility>

#include "KorvaneGUI/shell/settings/SettingsStore.h"

// The system cannot tell an empty value from a missing one, so both read as missing.
class CIniFileStore final : public ISettingsStore {
public:
    explicit CIniFileStore(std::wstring path) : path_(std::move(path)) {}

    HRESULT Read(const wchar_t* name, int& value) const override;
    HRESULT Read(const wchar_t* name, std::wstring& value) const override;
    HRESULT Write(const wchar_t* name, int value) const override;
    HRESULT Write(const wchar_t* name, const std::wstring& value) const override;
    HRESULT Delete(const wchar_t* name) const override;

    // Makes sure that the file exists and can be written.
    HRESULT PrepareForWriting() const;

private:
    HRESULT WriteText(const wchar_t* name, const wchar_t* text) const;

    std::wstring path_;
};
