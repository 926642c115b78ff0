// The shell services that would reach the host: the Recycle Bin, which holds as many bytes on C: as the switch
// "recycle-bin-bytes" says, and the starting of programs and web pages, which is only recorded.

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

constexpr wchar_t kRecycleBinBytes[] = L"recycle-bin-bytes";
constexpr INT_PTR kLowestSuccess = 33;

void RecordStart(const wchar_t* file, const wchar_t* parameters) {
    Record(parameters ? Format(L"ShellExecute %s %s", file, parameters) : Format(L"ShellExecute %s", file));
}

}  // namespace

STAND_IN(HRESULT, SHQueryRecycleBinW, (const wchar_t* root, SHQUERYRBINFO* info)) {
    info->i64Size = !root || ToUpper(root[0]) == L'C' ? std::stoll(Switch(kRecycleBinBytes).value_or(L"0")) : 0;
    info->i64NumItems = info->i64Size > 0;
    return S_OK;
}

STAND_IN(HRESULT, SHEmptyRecycleBinW, (HWND, const wchar_t*, DWORD)) {
    Record(L"SHEmptyRecycleBin");
    SetSwitch(kRecycleBinBytes, L"0");
    return S_OK;
}

STAND_IN(BOOL, ShellExecuteExW, (SHELLEXECUTEINFOW * request)) {
    RecordStart(request->lpFile, request->lpParameters);
    return TRUE;
}

STAND_IN(HINSTANCE, ShellExecuteW,
         (HWND, const wchar_t*, const wchar_t* file, const wchar_t* parameters, const wchar_t*, int)) {
    RecordStart(file, parameters);
    return reinterpret_cast<HINSTANCE>(kLowestSuccess);
}

}  // namespace Rig
