#include "KorvaneGUI/shell/settings/PersistentSettings.h"

#include "KorvaneGUI/shell/settings/ConfigStoragePolicy.h"
#include "KorvaneLib/Public/Common/Log.h"

namespace PersistentSettings {
namespace {

enum class EExchange { Read, Write, Delete };

// The names under which the log's readers know the exchange of a number and of a text.
constexpr const char* kIntExchange =
    "PersistentSettings<class CConfigStoragePolicy>::VariableWrapper<int>::DoDataExchange";
constexpr const char* kStringExchange =
    "PersistentSettings<class CConfigStoragePolicy>::VariableWrapper<class CString>::DoDataExchange";

bool CheckExchange(const char* exchange, EExchange direction, const wchar_t* name, HRESULT result) {
    if (FAILED(result))
        LOG_AS(exchange, 1, L"RegistryDataExchangeEx(%d) for %s failed (hr=0x%08x).", direction, name, result);
    return SUCCEEDED(result);
}

}  // namespace

bool ReadInt(const wchar_t* name, int& value) {
    return CheckExchange(kIntExchange, EExchange::Read, name, CConfigStoragePolicy::OpenStore()->Read(name, value));
}

void WriteInt(const wchar_t* name, int value) {
    CheckExchange(kIntExchange, EExchange::Write, name, CConfigStoragePolicy::OpenStore()->Write(name, value));
}

bool ReadString(const wchar_t* name, std::wstring& value, HKEY root) {
    return CheckExchange(kStringExchange, EExchange::Read, name,
                         CConfigStoragePolicy::OpenStore(root)->Read(name, value));
}

void WriteString(const wchar_t* name, const std::wstring& value) {
    CheckExchange(kStringExchange, EExchange::Write, name, CConfigStoragePolicy::OpenStore()->Write(name, value));
}

void DeleteValue(const wchar_t* name) {
    // A deletion is the same for either kind of value.
    CheckExchange(kIntExchange, EExchange::Delete, name, CConfigStoragePolicy::OpenStore()->Delete(name));
}

}  // namespace PersistentSettings
