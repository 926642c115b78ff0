#include "shredder/tool/ToolOutput.h"

#include <utility>

#include "WinKit/Text.h"

std::vector<std::wstring> CLineSplitter::Add(std::string_view chunk) {
    std::vector<std::wstring> lines;
    for (const char byte : chunk) {
        if (byte != '\r' && byte != '\n')
            unfinished_ += byte;
        else if (!unfinished_.empty())
            lines.push_back(Widen(std::exchange(unfinished_, {}), CP_UTF8));
    }
    return lines;
}

std::optional<int> ParseProgressLine(std::wstring_view line) {
    constexpr std::wstring_view kDots = L"...";
    constexpr size_t kFieldWidth = 3;
    const size_t dots = line.find(kDots);
    const size_t start = dots + kDots.size() + 1;
    if (!line.starts_with(L"ING:") || dots == line.npos || start > line.size())
        return std::nullopt;

    std::wstring digits{Trim(line.substr(start, kFieldWidth))};
    std::erase(digits, L'%');
    if (digits.empty() || digits.find_first_not_of(L"0123456789") != digits.npos || std::stoi(digits) > 100)
        return std::nullopt;
    return std::stoi(digits);
}
