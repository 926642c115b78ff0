#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

bool IsWinInetError(DWORD code);

// The words of Windows for an error, those of WinInet and of the network included.
std::string FormatWinErrorMessage(DWORD code);

namespace Except {

class CWinException : public std::runtime_error {
public:
    explicit CWinException(DWORD code = ::GetLastError()) : runtime_error(FormatWinErrorMessage(code)), code_(code) {}

    DWORD Code() const { return code_; }

private:
    DWORD code_;
};

}  // namespace Except

// The beginning of what the address holds, fetched with the user's proxy settings. Throws Except::CWinException.
std::string ReadInternetFile(const std::wstring& address, DWORD mostBytes);
