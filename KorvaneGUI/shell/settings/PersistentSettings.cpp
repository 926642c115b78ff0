#include "KorvaneGUI/shell/settings/PersistentSettings.h"

#include "KorvaneGUI/shell/settings/ConfigStoragePolicy.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace PersistentSettings {
namespace {

enum class EExchange { Read, Write, Delete };

bool CheckExchange(EExchange direction, const wchar_t* name, HRESULT result) {
    if (FAILED(result)) {
        LOG_AS("PersistentSettings::DoDataExchange", 1, L"RegistryDataExchangeEx(%d) for %s failed (hr=0x%08x).",
               direction, name, result);
    }
    return SUCCEEDED(result);
}

}  // namespace

bool ReadInt(const wchar_t* name, int& value) {
    return CheckExchange(EExchange::Read, name, CConfigStoragePolicy::OpenStore()->Read(name, value));
}

void WriteInt(const wchar_t* name, int value) {
    CheckExchange(EExchange::Write, name, CConfigStoragePolicy::OpenStore()->Write(name, value));
}

bool ReadString(const wchar_t* name, std::wstring& value, HKEY root) {
    return CheckExchange(EExchange::Read, name, CConfigStoragePolicy::OpenStore(root)->Read(name, value));
}

void WriteString(const wchar_t* name, const std::wstring& value) {
    CheckExchange(EExchange::Write, name, CConfigStoragePolicy::OpenStore()->Write(name, value));
}

void DeleteValue(const wchar_t* name) {
    CheckExchange(EExchange::Delete, name, CConfigStoragePolicy::OpenStore()->Delete(name));
}

}  // namespace PersistentSettings
