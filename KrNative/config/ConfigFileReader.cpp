#include "KrNative/config/ConfigFileReader.h"

#include "KrNative/system/Logger.h"

namespace Native {
namespace {

// A real configuration has about a thousand bytes. Whatever else the path leads to must not hold up the boot.
constexpr size_t kMaxFileSize = 1024 * 1024;
constexpr unsigned char kDeleteCharacter = 0x7F;

struct STag {
    std::string_view name;
    bool ends;
};

std::optional<STag> FindTag(std::string_view line) {
    const size_t open = line.find('<');
    const size_t close = line.find('>');
    if (close == line.npos || open > close)
        return {};
    const bool ends = line[open + 1] == '/';
    const size_t start = open + (ends ? 2 : 1);
    return STag{line.substr(start, close - start), ends};
}

}  // namespace

bool CConfigFileReader::Initialize(const std::wstring& path) {
    const NTSTATUS status = file_.Open(path, kOpenForReading);
    if (!NT_SUCCESS(status))
        LOG(1, "Could not open config file: %ws, status: 0x%x", path, status);
    return NT_SUCCESS(status);
}

std::optional<unsigned char> CConfigFileReader::ReadByte() {
    if (unread_.empty() && !ended_) {
        unread_ = buffer_;
        const NTSTATUS status = file_.Read(unread_);
        if (!NT_SUCCESS(status) && status != kStatusEndOfFile)
            LOG_AS("CConfigFileReader::ReadLine", 1, "Failed to read configuration file. 0x%x", status);
        bytesRead_ += unread_.size();
        ended_ = !NT_SUCCESS(status) || bytesRead_ >= kMaxFileSize;
    }
    if (unread_.empty())
        return {};
    const unsigned char byte = unread_.front();
    unread_ = unread_.subspan(1);
    return byte;
}

std::optional<std::string> CConfigFileReader::ReadLine() {
    std::string line;
    while (const auto byte = ReadByte()) {
        if (*byte == '\n')
            return line;
        if (*byte >= ' ' && *byte != kDeleteCharacter)
            line += static_cast<char>(*byte);
    }
    return {};
}

std::string CConfigFileReader::ReadStartTag() {
    while (const auto line = ReadLine()) {
        if (const auto tag = FindTag(*line); tag && !tag->ends)
            return std::string(tag->name);
    }
    return {};
}

std::optional<SConfigBlock> CConfigFileReader::ReadBlock() {
    SConfigBlock block{ReadStartTag()};
    if (block.name.empty())
        return {};
    while (auto line = ReadLine()) {
        if (const auto tag = FindTag(*line); tag && tag->ends) {
            if (tag->name != block.name)
                return {};
            break;
        }
        if (!line->empty())
            block.lines.push_back(std::move(*line));
    }
    return block;
}

}  // namespace Native
