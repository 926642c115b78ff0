#include "KorvaneGUI/shell/dialogs/DiskCleanup.h"

#include <windows.h>
#include <shellapi.h>

#include <iterator>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/VolumeDevice.h"

int64_t CDiskCleanup::GetRecycleBinSize(wchar_t letter) {
    const std::wstring root = GetRootPath(letter);
    SHQUERYRBINFO bin{sizeof bin};
    const HRESULT result = ::SHQueryRecycleBinW(root.c_str(), &bin);
    if (SUCCEEDED(result))
        return bin.i64Size;
    LOG(1, L"ShQueryRecycleBin for path: %s, failed HRESULT=0x%x", root, result);
    return 0;
}

int64_t CDiskCleanup::GetTotalElementsSize() {
    const DWORD drives = ::GetLogicalDrives();
    if (drives == 0)
        LOG(1, L"GetLogicalDrives() failed 0x%x", ::GetLastError());
    int64_t total = 0;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        if (drives & 1u << (letter - L'A'))
            total += GetRecycleBinSize(letter);
    }
    return total;
}

void CDiskCleanup::EmptyRecycleBin() {
    LOG(1, L"Emptying recycle bin");
    ::SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
}

std::wstring CDiskCleanup::FormatSize(int64_t bytes) {
    constexpr const wchar_t* kUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
    constexpr int kStep = 1024;
    size_t unit = 0;
    for (; bytes >= kStep && unit + 1 < std::size(kUnits); ++unit)
        bytes /= kStep;
    return Format(L"%I64d %s", bytes, kUnits[unit]);
}
