#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "KrNative/system/File.h"

namespace Native {

// The lines between <name> and </name>.
struct SConfigBlock {
    std::string name;
    std::vector<std::string> lines;
};

class CConfigFileReader {
public:
    bool Initialize(const std::wstring& path);

    // Without its control characters. A last line that has no line feed may have been cut, and is not delivered.
    std::optional<std::string> ReadLine();
    // None at the end of the file, and at a tag that makes no sense.
    std::optional<SConfigBlock> ReadBlock();

private:
    std::optional<unsigned char> ReadByte();
    std::string ReadStartTag();

    CFile file_;
    char buffer_[512];
    std::span<char> unread_;
    size_t bytesRead_ = 0;
    bool ended_ = false;
};

}  // namespace Native
