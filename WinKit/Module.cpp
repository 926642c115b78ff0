#include "WinKit/Module.h"

std::wstring GetModuleFilePath() {
    for (DWORD size = MAX_PATH;; size *= 2) {
        std::wstring path(size, L'\0');
        path.resize(::GetModuleFileNameW(nullptr, path.data(), size));
        if (path.size() < size)
            return path;
    }
}

std::wstring GetModuleDirectory() {
    const std::wstring path = GetModuleFilePath();
    return path.substr(0, path.rfind(L'\\') + 1);
}

LibraryHandle LoadSystemLibrary(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH] = {};
    if (!::GetSystemDirectoryW(folder, MAX_PATH))
        return {};
    return LibraryHandle{::LoadLibraryW((std::wstring{folder} + L'\\' + fileName).c_str())};
}

std::wstring LoadStringResource(HMODULE module, UINT id) {
    // Given no room, the call hands out the address of the resource's own, unterminated text.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, length) : std::wstring{};
}
