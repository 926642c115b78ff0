#include "KorvaneCmd/Usage.h"

#include <shlwapi.h>

#include <algorithm>
#include <string>

#include "WinKit/Console.h"
#include "WinKit/Module.h"

namespace {

constexpr wchar_t kUsage[] =
    L"Korvane (Command-Line Version)\n"
    L"\n"
    L"Usage:\n"
    L"%s /?\n"
    L"%s /L [/debug]\n"
    L"%s <drive> [/debug] [/Shutdown] [/fs | /fsaf] [/QD]\n"
    L"%s           [[/Large <file type> <size>] ...] \n"
    L"%s <item> [<item>] [/S] [/debug] [/Shutdown]\n"
    L"\n"
    L"  /?          Show this message.\n"
    L"  /L          List all supported drives.\n"
    L"  <drive>     Defrag drive.\n"
    L"  <item>      Defrag file or folder. This option can be set multiple times, but\n"
    L"              all items must be on the same drive.\n"
    L"  /S          Recurse into subfolders.\n"
    L"  /Shutdown   Shutdown system after defragmentation is complete.\n"
    L"  /fs         Perform freespace defrag.\n"
    L"  /fsaf       Perform freespace defrag (allow fragmentation).\n"
    L"  /Large      Move files of type <file type> greater than <size> MB to the end\n"
    L"              of the drive.\n"
    L"  /QD         Quick defrag drive.\n"
    L"\n"
    L"Examples:\n"
    L"\n"
    L"%s C:\n"
    L"    Defrag drive C:\n"
    L"\n"
    L"%s C: /QD\n"
    L"    Quick defrag drive C:\n"
    L"\n"
    L"%s \"C:\\Program Files\"\n"
    L"    Defrag \"C:\\Program Files\" folder.\n"
    L"\n"
    L"%s C: /Large *.* 150\n"
    L"    Defrag drive C: and move all files greater than 150 MB to the end\n"
    L"    of the drive.\n"
    L"\n"
    L"%s C: /Large *.zip 150 /Large *.avi 150 /Large *.mkv 300\n"
    L"    Defrag drive C: and move following file types to the end of the drive:\n"
    L"       - *.zip files greater than 150 MB\n"
    L"       - *.avi files greater than 150 MB\n"
    L"       - *.mkv files greater than 300 MB\n"
    L"\n"
    L"%s \"C:\\Program Files\" /S\n"
    L"    Defrag \"C:\\Program Files\" folder and recurses into sub folders.\n"
    L"\n"
    L"%s \"C:\\Windows\\*.exe\" /Shutdown\n"
    L"    Defrag all executables inside \"C:\\Windows\" folder and shutdown system\n"
    L"    when finished.\n"
    L"\n";

std::wstring ProgramName() {
    const std::wstring path = GetModuleFilePath();
    return {::PathFindFileNameW(path.c_str()), ::PathFindExtensionW(path.c_str())};
}

}  // namespace

void PrintUsage() {
    constexpr size_t kUsualNameLength = 2;
    const std::wstring name = ProgramName();
    const std::wstring indent(std::max(name.size(), kUsualNameLength) - kUsualNameLength, L' ');
    Print(kUsage, name, name, name, indent, name, name, name, name, name, name, name, name);
}
