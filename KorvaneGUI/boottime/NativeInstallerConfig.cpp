#include "KorvaneGUI/boottime/MultiString.h"
#include "KorvaneGUI/boottime/NativeInstaller.h"
#include "WinKit/Module.h"
#include "WinKit/RegKey.h"
#include "WinKit/Text.h"

namespace {

constexpr wchar_t kMemoryManagementKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";
constexpr const char* kSystemFiles[] = {"AppEvent.Evt", "default",  "SAM",          "SecEvent.Evt",
                                        "SECURITY",     "software", "SysEvent.Evt", "system"};
constexpr int kDebugLogLevel = 3;
constexpr char kNtPrefix[] = "\\??\\";

// A path that the ANSI code page can't spell goes by its short name, where it has one.
std::string AnsiPath(const std::wstring& path) {
    if (Widen(Narrow(path)) == path)
        return Narrow(path);
    wchar_t shortPath[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    return Narrow(length > 0 && length < MAX_PATH ? shortPath : path.c_str());
}

std::string Line(const std::string& key, const std::string& value) {
    return key + '=' + value + "\r\n";
}

std::string Line(const std::string& key, int value) {
    return Line(key, std::to_string(value));
}

std::string Block(const std::string& name, const std::string& lines) {
    return '<' + name + ">\r\n" + lines + "</" + name + ">\r\n";
}

}  // namespace

void CNativeInstaller::WriteConfigFile(const SPaths& paths, SOptions options) const {
    std::string text = GeneralBlock(options) + PagingFileBlocks();
    const std::string folder = AnsiPath(paths.systemFolder) + "\\config\\";
    for (const char* name : kSystemFiles)
        text += WriteFileBlock(folder + name);
    WriteWholeFile(paths.config, text);
}

std::string CNativeInstaller::GeneralBlock(SOptions options) const {
    std::string lines = Line("log", options.debugLog ? kDebugLogLevel : 0);
    lines += Line("log_dir", kNtPrefix + AnsiPath(GetModuleDirectory()));
    lines += Line("check_file_integrity", 0);
    lines += Line("dump_file_information", 0);
    lines += Line("crash_dump_enabled_backup", crashDumpBackup_);
    lines += Line("log_event_backup", logEventBackup_);
    lines += Line("parent_dir", kNtPrefix + AnsiPath(GetModuleFilePath()).substr(0, MAX_PATH));
    lines += Line("run_mode", static_cast<int>(options.runOnce ? ENativeMode::RunOnce : ENativeMode::EveryBoot));
    return Block("general", lines);
}

// An entry is a path followed by sizes. A question mark for its drive leaves the choice to Windows.
std::string CNativeInstaller::PagingFileBlocks() {
    CRegKey key;
    MultiString entries;
    if (key.Open(HKEY_LOCAL_MACHINE, kMemoryManagementKey, KEY_READ | KEY_WOW64_64KEY) == ERROR_SUCCESS)
        ReadMultiString(key, L"PagingFiles", entries);

    const std::optional<std::wstring> homeDrive = ReadVariable(L"HOMEDRIVE");
    std::string blocks;
    for (const std::wstring& entry : entries) {
        std::wstring path = entry.substr(0, entry.find_first_of(L" \n"));
        if (path.starts_with(L'?') && homeDrive)
            path.front() = homeDrive->front();
        if (FileExists(path))
            blocks += WriteFileBlock(AnsiPath(path).substr(0, MAX_PATH));
    }
    return blocks;
}

std::string CNativeInstaller::WriteFileBlock(const std::string& path) {
    return Block("file", Line("path", kNtPrefix + path) + Line("mode", "defrag")) + "\r\n";
}
