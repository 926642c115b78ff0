#include "KorvaneGUI/options/UI/AutoUpdate/WinInetWrappers.h"

#include <lmerr.h>
#include <wininet.h>

#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "WinKit/Module.h"
#include "WinKit/Text.h"

namespace {

constexpr wchar_t kAgentName[] = L"Korvane";
constexpr DWORD kLastWinInetError = 12175;

void CloseInternet(HINTERNET handle) {
    ::InternetCloseHandle(handle);
}
using InternetHandle = UniqueHandle<HINTERNET, CloseInternet>;

void ThrowWinExceptionIf(bool failed) {
    if (failed)
        throw Except::CWinException();
}

// Empty for an error that the system's own table explains.
LibraryHandle LoadMessageTable(DWORD code) {
    if (IsWinInetError(code))
        return LoadSystemLibrary(L"wininet.dll");
    if (code >= NERR_BASE && code <= MAX_NERR)
        return LoadSystemLibrary(L"netmsg.dll");
    return {};
}

}  // namespace

bool IsWinInetError(DWORD code) {
    return code >= INTERNET_ERROR_BASE && code <= kLastWinInetError;
}

std::string FormatWinErrorMessage(DWORD code) {
    const LibraryHandle table = LoadMessageTable(code);
    const DWORD sources = FORMAT_MESSAGE_FROM_SYSTEM | (table ? FORMAT_MESSAGE_FROM_HMODULE : 0);
    LocalMemory<wchar_t> text;
    ::FormatMessageW(sources | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, table.Get(), code,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(text.Put()), 0, nullptr);
    return Narrow(text ? Trim(text.Get()) : Format(L"Unknown system error: 0x%08x", code));
}

std::string ReadInternetFile(const std::wstring& address, DWORD mostBytes) {
    const InternetHandle internet{::InternetOpenW(kAgentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)};
    ThrowWinExceptionIf(!internet);
    const InternetHandle file{::InternetOpenUrlW(internet.Get(), address.c_str(), nullptr, 0, 0, 0)};
    ThrowWinExceptionIf(!file);

    std::string bytes(mostBytes, '\0');
    DWORD received = 0;
    ThrowWinExceptionIf(!::InternetReadFile(file.Get(), bytes.data(), mostBytes, &received));
    bytes.resize(received);
    return bytes;
}
