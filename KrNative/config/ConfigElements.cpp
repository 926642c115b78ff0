#include "KrNative/config/ConfigElements.h"

#include <algorithm>
#include <cstdlib>

#include "KrNative/system/Logger.h"
#include "KrNative/system/Text.h"

namespace Native {
namespace {

constexpr int kRunOnceMode = 1;
constexpr size_t kMinLogFolderLength = 6;
constexpr int kMinFragmentCount = 2;

// The key is empty unless the line has both a key and a value.
struct SSetting {
    std::string key;
    std::string value;

    int Number() const { return std::atoi(value.c_str()); }
};

SSetting Split(const std::string& line) {
    const size_t sign = line.find('=');
    if (sign == line.npos || sign + 1 == line.size())
        return {};
    return {line.substr(0, sign), line.substr(sign + 1)};
}

}  // namespace

bool CGeneralConfigElement::Parse(std::span<const std::string> lines) {
    return std::ranges::all_of(lines, [this](const std::string& line) { return ParseLine(line); });
}

bool CGeneralConfigElement::ParseLine(const std::string& line) {
    const SSetting setting = Split(line);
    if (setting.key == "log_dir") {
        settings_.logFolder = Widen(setting.value);
        return setting.value.size() >= kMinLogFolderLength;
    }
    if (setting.key == "log")
        settings_.logThreshold = setting.Number();
    else if (setting.key == "check_file_integrity")
        settings_.checkIntegrity = setting.Number() != 0;
    else if (setting.key == "dump_file_information")
        settings_.dumpFileInformation = setting.Number() != 0;
    else if (setting.key == "run_mode")
        settings_.runOnce = setting.Number() == kRunOnceMode;
    else if (setting.key == "crash_dump_enabled_backup")
        settings_.crashDumpBackup = setting.Number();
    else if (setting.key == "log_event_backup")
        settings_.logEventBackup = setting.Number();
    return true;
}

void CGeneralConfigElement::Apply() {
    CLogger::Instance().Start(settings_.logFolder, settings_.logThreshold);
}

bool CFileConfigElement::Parse(std::span<const std::string> lines) {
    return std::ranges::all_of(lines, [this](const std::string& line) { return ParseLine(line); });
}

bool CFileConfigElement::ParseLine(const std::string& line) {
    const SSetting setting = Split(line);
    if (setting.key == "path")
        item_.path = Widen(setting.value);
    else if (setting.key == "mode" && setting.value == "defrag")
        item_.operation = EOperation::Defragment;
    else if (setting.key == "mode" && setting.value == "frag")
        item_.operation = EOperation::Fragment;
    else if (setting.key == "frag_count")
        fragmentCount_ = setting.Number();
    else
        return false;
    return true;
}

void CFileConfigElement::Apply() {
    const bool lacksCount = item_.operation == EOperation::Fragment && fragmentCount_ < kMinFragmentCount;
    if (!item_.path.empty() && !lacksCount)
        files_.push_back(item_);
}

}  // namespace Native
