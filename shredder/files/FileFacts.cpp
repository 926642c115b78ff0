#include "shredder/files/FileFacts.h"

#include <shellapi.h>

#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "WinKit/LongPath.h"

namespace {

constexpr int64_t kKilobyte = 1024;
constexpr int64_t kMegabyte = 1024 * kKilobyte;
constexpr int64_t kGigabyte = 1024 * kMegabyte;
constexpr int kHighestIconIndex = 100'000'000;

struct SFacts {
    DWORD attributes;
    int64_t size;
    FILETIME lastWrite;
};

// What the path's folder lists of it. A wildcard would name some other entry than the path.
std::optional<SFacts> ListedFactsOf(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    if (path.find_first_of(L"*?") != path.npos)
        return std::nullopt;
    const FindHandle search{::FindFirstFileW(ToLongPath(path).c_str(), &found)};
    if (!search)
        return std::nullopt;
    return SFacts{found.dwFileAttributes, int64_t{found.nFileSizeHigh} << 32 | found.nFileSizeLow,
                  found.ftLastWriteTime};
}

// The system refuses attribute queries on the files it holds open, such as a paging file in use; its folder still
// lists them. A drive's root is listed by no folder.
std::optional<SFacts> FactsOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA facts;
    if (!::GetFileAttributesExW(ToLongPath(path).c_str(), GetFileExInfoStandard, &facts))
        return ListedFactsOf(path);
    return SFacts{facts.dwFileAttributes, int64_t{facts.nFileSizeHigh} << 32 | facts.nFileSizeLow,
                  facts.ftLastWriteTime};
}

std::vector<std::wstring> FirstEntries(const std::wstring& folder, size_t limit) {
    std::vector<std::wstring> paths;
    const auto facts = FactsOf(folder);
    if (!facts || facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return paths;
    const std::wstring prefix = folder.ends_with(L'\\') ? folder : folder + L'\\';
    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW(ToLongPath(prefix + L"*.*").c_str(), &found)};
    for (bool more = !!search; more && paths.size() < limit; more = ::FindNextFileW(search.Get(), &found)) {
        if (const std::wstring_view name = found.cFileName; name != L"." && name != L"..")
            paths.push_back(prefix + found.cFileName);
    }
    return paths;
}

std::wstring LocaleText(LCTYPE type) {
    wchar_t text[8] = L"";
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, std::size(text));
    return text;
}

std::wstring FormatTwoDecimals(double value) {
    std::wstring decimalMark = LocaleText(LOCALE_SDECIMAL);
    std::wstring thousandsMark = LocaleText(LOCALE_STHOUSAND);
    const NUMBERFMTW format{.NumDigits = 2,
                            .LeadingZero = 1,
                            .Grouping = 3,
                            .lpDecimalSep = decimalMark.data(),
                            .lpThousandSep = thousandsMark.data()};
    wchar_t text[64] = L"";
    ::GetNumberFormatW(LOCALE_USER_DEFAULT, 0, Format(L"%.2f", value).c_str(), &format, text, std::size(text));
    return text;
}

}  // namespace

bool FileExists(const std::wstring& path) {
    return FactsOf(path) && !FolderExists(path);
}

bool FolderExists(const std::wstring& path) {
    const auto facts = FactsOf(path);
    return facts && facts->attributes & FILE_ATTRIBUTE_DIRECTORY;
}

int64_t GetFileSize64(const std::wstring& path) {
    const auto facts = ListedFactsOf(path);
    return facts ? facts->size : 0;
}

std::wstring GetFileDate(const std::wstring& path) {
    const auto facts = FactsOf(path);
    FILETIME local;
    SYSTEMTIME time;
    if (!facts || !::FileTimeToLocalFileTime(&facts->lastWrite, &local) || !::FileTimeToSystemTime(&local, &time))
        return {};
    wchar_t date[64] = L"";
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, std::size(date));
    return Format(L"%s %02d:%02d", date, time.wHour, time.wMinute);
}

std::wstring FormatSize(int64_t size) {
    const auto in = [size](double unit) { return FormatTwoDecimals(size / unit); };
    if (size < kKilobyte)
        return Format(L"%I64d Byte", size);
    if (size < kMegabyte)
        return in(kKilobyte) + L" KB";
    return size < kGigabyte ? in(kMegabyte) + L" MB" : in(kGigabyte) + L" GB";
}

bool FolderHasEntries(const std::wstring& folder) {
    return !FirstEntries(folder, 1).empty();
}

std::vector<std::wstring> GetFolderEntries(const std::wstring& folder) {
    return FirstEntries(folder, std::numeric_limits<size_t>::max());
}

HIMAGELIST GetSystemImages() {
    SHFILEINFOW info{};
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"c:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

int GetSystemIconIndex(const std::wstring& path) {
    SHFILEINFOW info{};
    if (path.size() < MAX_PATH)
        ::SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    return info.iIcon > kHighestIconIndex ? -1 : info.iIcon;
}

std::wstring GetShellTypeName(const std::wstring& path) {
    SHFILEINFOW info{};
    const std::wstring name = path.substr(path.rfind(L'\\') + 1);
    ::SHGetFileInfoW(name.c_str(), 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    return info.szTypeName;
}
