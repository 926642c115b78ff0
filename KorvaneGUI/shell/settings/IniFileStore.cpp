#include "KorvaneGUI/shell/settings/IniFileStore.h"

#include <cwchar>
#include <iterator>

#include "WinKit/Error.h"
#include "WinKit/Handle.h"

namespace {

constexpr DWORD kFirstBufferLength = 256;
constexpr DWORD kNumberLength = 15;  // characters of a number that are read; the rest of a value is not
constexpr wchar_t kByteOrderMark = 0xFEFF;

// The system answers an empty value, a missing one and a file it could not read alike, and only the last sets an error.
HRESULT NotRead() {
    const DWORD error = ::GetLastError();
    return HRESULT_FROM_WIN32(error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND);
}

bool IsEmpty(HANDLE file) {
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) && size.QuadPart == 0;
}

}  // namespace

HRESULT CIniFileStore::Read(const wchar_t* name, int& value) const {
    wchar_t text[kNumberLength + 1] = L"";
    ::SetLastError(ERROR_SUCCESS);
    if (::GetPrivateProfileStringW(kSettingsPath, name, L"", text, std::size(text), path_.c_str()) == 0)
        return NotRead();
    value = std::wcstol(text, nullptr, 10);
    return S_OK;
}

HRESULT CIniFileStore::Read(const wchar_t* name, std::wstring& value) const {
    for (DWORD capacity = kFirstBufferLength;; capacity *= 2) {
        std::wstring text(capacity, L'\0');
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetPrivateProfileStringW(kSettingsPath, name, L"", text.data(), capacity, path_.c_str());
        if (length == 0)
            return NotRead();
        if (length < capacity - 1) {
            value = text.c_str();
            return S_OK;
        }
    }
}

HRESULT CIniFileStore::Write(const wchar_t* name, int value) const {
    return Write(name, std::to_wstring(value));
}

HRESULT CIniFileStore::Write(const wchar_t* name, const std::wstring& value) const {
    return WriteText(name, value.c_str());
}

HRESULT CIniFileStore::Delete(const wchar_t* name) const {
    return WriteText(name, nullptr);
}

HRESULT CIniFileStore::PrepareForWriting() const {
    const FileHandle file{
        ::CreateFileW(path_.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file)
        return LastErrorResult();
    // A file that the user made empty, to ask for this store, needs the mark as much as a new one.
    if (!IsEmpty(file.Get()))
        return S_OK;

    // Without the mark the system would write in the ANSI code page, and turn other characters of a path into "?".
    DWORD written = 0;
    return ::WriteFile(file.Get(), &kByteOrderMark, sizeof kByteOrderMark, &written, nullptr) ? S_OK
                                                                                              : LastErrorResult();
}

HRESULT CIniFileStore::WriteText(const wchar_t* name, const wchar_t* text) const {
    if (const HRESULT prepared = PrepareForWriting(); FAILED(prepared))
        return prepared;
    return ::WritePrivateProfileStringW(kSettingsPath, name, text, path_.c_str()) ? S_OK : LastErrorResult();
}
