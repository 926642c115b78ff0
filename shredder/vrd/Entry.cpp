#include "shredder/vrd/Entry.h"

#include <string_view>

#include "WinKit/Handle.h"
#include "shredder/vrd/Failure.h"

namespace {

// Not every reparse point is a link: cloud storage and deduplication mark their own files and folders with one.
bool HoldsOwnData(const std::wstring& reparsePoint) {
    WIN32_FIND_DATAW found{};
    const FindHandle search{::FindFirstFileW(reparsePoint.c_str(), &found)};
    return search && found.dwReserved0 != 0 && !IsReparseTagNameSurrogate(found.dwReserved0);
}

}  // namespace

SEntry SEntry::At(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    FailWithLastErrorIf(!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    return {.path = path,
            .attributes = data.dwFileAttributes,
            .size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow,
            .isLink = data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT && !HoldsOwnData(path)};
}

std::vector<std::wstring> ListFolder(const std::wstring& path) {
    std::vector<std::wstring> paths;
    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW((path + L"\\*").c_str(), &found)};
    for (bool more = !!search; more; more = ::FindNextFileW(search.Get(), &found)) {
        if (const std::wstring_view name = found.cFileName; name != L"." && name != L"..")
            paths.push_back(path + L'\\' + found.cFileName);
    }
    // An empty root has not even the two dot entries.
    FailWithLastErrorIf(::GetLastError() != (search ? ERROR_NO_MORE_FILES : ERROR_FILE_NOT_FOUND));
    return paths;
}

void RequireStoredInPlace(DWORD attributes) {
    constexpr struct {
        DWORD attribute;
        const wchar_t* word;
    } kObstacles[] = {{FILE_ATTRIBUTE_COMPRESSED, L"compressed"},
                      {FILE_ATTRIBUTE_SPARSE_FILE, L"sparse"},
                      {FILE_ATTRIBUTE_ENCRYPTED, L"encrypted"},
                      {FILE_ATTRIBUTE_REPARSE_POINT, L"stored elsewhere"}};
    for (const auto& [attribute, word] : kObstacles) {
        if (attributes & attribute)
            throw SFailure{L"It is " + std::wstring(word) + L" and cannot be overwritten in place."};
    }
}
