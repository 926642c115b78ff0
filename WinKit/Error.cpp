#include "WinKit/Error.h"

#include "WinKit/Format.h"
#include "WinKit/Handle.h"

std::wstring FormatHResultMessage(HRESULT result) {
    LocalMemory<wchar_t> buffer;
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                     nullptr, result, 0, reinterpret_cast<wchar_t*>(buffer.Put()), 0, nullptr);
    if (!buffer)
        return Format(L"HRESULT 0x%8.8x", result);
    const std::wstring text = buffer.Get();
    return text.substr(0, text.find_last_not_of(L"\r\n") + 1);
}
