#include "KorvaneLib/defrag/rules/FileRules.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/rules/ExclusionRules.h"
#include "WinKit/Error.h"
#include "WinKit/Text.h"

namespace {

constexpr size_t kRootLength = 3;  // "C:\"

bool ContainsAny(std::wstring_view path, std::initializer_list<std::wstring_view> names) {
    return std::ranges::any_of(names, [&](std::wstring_view name) { return path.find(name) != path.npos; });
}

bool IsRootFile(std::wstring_view path, std::wstring_view name) {
    return path.size() == kRootLength + name.size() && path.ends_with(name);
}

}  // namespace

bool CCommon::IsUnmovableFile(const std::wstring& path) {
    const std::wstring lower = ToLower(path);
    if (ContainsAny(lower, {L"\\bootwiz\\"}) || IsRootFile(lower, L"bootwiz.sys"))
        LOG(1, L"Exception made for Acronis file: %s", lower);
    else if (ContainsAny(lower, {L"memory.dmp", L"hiberfil.sys", L"pagefile.sys"}))
        LOG(1, L"Exception made for system file: %s", lower);
    else if (ContainsAny(lower, {L"safeboot.fs", L"safeboot.csv", L"safeboot.rsv", L"bootsec.doc"}))
        LOG(1, L"Exception made for Safeboot file: %s", lower);
    else
        return false;
    return true;
}

bool CCommon::IsFolder(HANDLE file) {
    const CLastErrorKeeper lastErrorKeeper;
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(file, &information)) {
        LOG(1, L"Cound not retrieve file info: HANDLE=0x%X; ERROR = 0x%X", file, ::GetLastError());
        return false;
    }
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CDefragmentation::IsFileExcluded(const std::wstring& path, const SAdditionalDefragParameters& parameters) {
    return CExclusionRules(parameters.excludedTypes).Excludes(path);
}
