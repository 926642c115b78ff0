#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Joins the chunks of one output stream into lines of text.
class CLineSplitter {
public:
    // The lines that this chunk completes, less the empty ones.
    std::vector<std::wstring> Add(std::string_view chunk);
    std::vector<std::wstring> Finish() { return Add("\n"); }

private:
    std::string unfinished_;
};

inline bool IsErrorLine(std::wstring_view line) {
    return line.starts_with(L"Error");
}

// The percentage of a line such as "ING: shredding... 45%".
std::optional<int> ParseProgressLine(std::wstring_view line);
