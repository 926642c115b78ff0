#pragma once

#include <cstdint>
#include <string>

// Writes to standard output at once: to a console as it is, to a pipe or file in UTF-8.
void WriteOutput(const std::wstring& text);

// Prints how far a job has come, whenever the percentage changes. 100% means that it has succeeded.
class CProgress {
public:
    CProgress(std::wstring activity, uint64_t total);

    void Advance(uint64_t amount);
    void Complete() { Show(100); }

private:
    void Show(int percent);

    std::wstring activity_;
    uint64_t total_;
    uint64_t done_ = 0;
    int shown_ = -1;
};

std::wstring ErrorLine(const std::wstring& literalPath, const std::wstring& reason);
