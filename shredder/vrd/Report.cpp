#include "shredder/vrd/Report.h"

#include <windows.h>

#include <utility>

#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "shredder/vrd/LiteralPath.h"

void WriteOutput(const std::wstring& text) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (DWORD mode = 0; ::GetConsoleMode(output, &mode)) {
        ::WriteConsoleW(output, text.data(), text.size(), &written, nullptr);
    } else {
        const std::string bytes = Narrow(text, CP_UTF8);
        ::WriteFile(output, bytes.data(), bytes.size(), &written, nullptr);
    }
}

CProgress::CProgress(std::wstring activity, uint64_t total) : activity_(std::move(activity)), total_(total) {
    Show(0);
}

void CProgress::Advance(uint64_t amount) {
    done_ += amount;
    Show(done_ < total_ ? done_ * 100 / total_ : 99);
}

void CProgress::Show(int percent) {
    if (std::exchange(shown_, percent) != percent)
        WriteOutput(Format(L"ING: %s... %d%%\r\n", activity_, percent));
}

std::wstring ErrorLine(const std::wstring& literalPath, const std::wstring& reason) {
    return Format(L"Error: %s: %s\r\n", DisplayPath(literalPath), reason);
}
