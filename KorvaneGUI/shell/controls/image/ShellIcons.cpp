#include "KorvaneGUI/shell/controls/image/ShellIcons.h"

#include <shellapi.h>

#include <string>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Module.h"

namespace {

IconHandle GetSmallShellIcon(const std::wstring& path, DWORD attributes, UINT flags) {
    SHFILEINFOW info{};
    const auto systemImages = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(path.c_str(), attributes, &info, sizeof info, flags | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    const HICON icon = systemImages ? ::ImageList_GetIcon(systemImages, info.iIcon, ILD_NORMAL) : nullptr;
    return IconHandle{icon ? icon : ::CopyIcon(::LoadIconW(nullptr, IDI_QUESTION))};
}

struct SOrdinalSearch {
    int remaining;
    std::wstring name;
};

BOOL CALLBACK CountResource(HMODULE /*module*/, LPCWSTR /*type*/, LPWSTR name, LONG_PTR parameter) {
    auto& search = *reinterpret_cast<SOrdinalSearch*>(parameter);
    if (search.remaining-- > 0)
        return TRUE;
    search.name = IS_INTRESOURCE(name) ? Format(L"#%u", LOWORD(name)) : std::wstring(name);
    return FALSE;
}

// An icon location counts the resources of a file from 0, or gives the negative of a resource's number. Numbers come
// back as "#number", and a missing resource as an empty name.
std::wstring FindResourceIdFromOrdinal(int index, HMODULE module, const wchar_t* type) {
    if (index < 0)
        return Format(L"#%d", -index);
    SOrdinalSearch search{index};
    if (!::EnumResourceNamesW(module, type, CountResource, reinterpret_cast<LONG_PTR>(&search)) && search.name.empty())
        LOG_AS("FindResourceNameFromOrdinal::FindResourceIdFromOrdinal::BeginSearching", 1,
               L"EnumResourceNames failed (hr=0x%08x)", LastErrorResult());
    return search.name;
}

// The lookup of a drive's icon is a step of the disk icon's change of drive, and logs under its name.
constexpr const char* kDriveIconLog = "CDiskIconCtrl::OnCurrentVolumeChanged";

IconHandle LoadIconFromFile(const wchar_t* file, int index, CSize size) {
    constexpr const char* kLogFunction = kDriveIconLog;
    const LibraryHandle module{::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE)};
    if (!module) {
        LOG(1, L"LoadLibraryEx(\"%s\") failed (hr=0x%08x)", file, LastErrorResult());
        return {};
    }
    std::wstring name = FindResourceIdFromOrdinal(index, module.Get(), RT_GROUP_ICON);
    if (name.empty())
        name = FindResourceIdFromOrdinal(index, module.Get(), RT_ICON);
    const HANDLE icon = ::LoadImageW(module.Get(), name.c_str(), IMAGE_ICON, size.cx, size.cy, LR_DEFAULTCOLOR);
    if (!icon)
        LOG(1, L"LoadImage for module \"%s\", %p failed (hr=0x%08x)", file, name, LastErrorResult());
    return IconHandle{static_cast<HICON>(icon)};
}

}  // namespace

IconHandle GetSmallDriveIcon(wchar_t letter) {
    return GetSmallShellIcon(GetRootPath(letter), 0, 0);
}

IconHandle GetSmallFolderIcon() {
    return GetSmallShellIcon(GetModuleDirectory(), FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES);
}

IconHandle LoadDriveIcon(wchar_t letter, CSize size) {
    constexpr const char* kLogFunction = kDriveIconLog;
    const std::wstring root = GetRootPath(letter);
    SHFILEINFOW location{};
    if (!::SHGetFileInfoW(root.c_str(), 0, &location, sizeof location, SHGFI_ICONLOCATION | SHGFI_SHELLICONSIZE)) {
        LOG(1, L"SHGetFileInfo(%s) failed (hr=0x%08x)", root, LastErrorResult());
        return {};
    }
    LOG(3, L"SHGetFileInfo returned \"%s\", %d", location.szDisplayName, location.iIcon);
    return LoadIconFromFile(location.szDisplayName, location.iIcon, size);
}
