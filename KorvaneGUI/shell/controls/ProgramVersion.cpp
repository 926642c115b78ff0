#include "KorvaneGUI/shell/controls/ProgramVersion.h"

#include <cstddef>
#include <vector>

#include "WinKit/Format.h"
#include "WinKit/Module.h"

std::wstring FormatVersion(const VS_FIXEDFILEINFO& version) {
    return Format(L"%d.%02d.%03d", HIWORD(version.dwFileVersionMS), LOWORD(version.dwFileVersionMS),
                  LOWORD(version.dwFileVersionLS));
}

namespace {

std::wstring ReadProgramVersionText() {
    const std::wstring path = GetModuleFilePath();
    std::vector<std::byte> resource(::GetFileVersionInfoSizeW(path.c_str(), nullptr));
    void* version = nullptr;
    UINT size = 0;
    const bool found = !resource.empty() && ::GetFileVersionInfoW(path.c_str(), 0, resource.size(), resource.data()) &&
                       ::VerQueryValueW(resource.data(), L"\\", &version, &size) && size >= sizeof(VS_FIXEDFILEINFO);
    return FormatVersion(found ? *static_cast<VS_FIXEDFILEINFO*>(version) : VS_FIXEDFILEINFO{});
}

}  // namespace

// The status bar asks at every highlight in a menu, and the program's file does not change while it runs.
std::wstring GetProgramVersionText() {
    static const std::wstring text = ReadProgramVersionText();
    return text;
}
