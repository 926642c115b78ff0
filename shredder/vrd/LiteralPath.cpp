#include "shredder/vrd/LiteralPath.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "WinKit/Text.h"

namespace {

constexpr std::wstring_view kLiteralPrefix = L"\\\\?\\";
constexpr std::wstring_view kLiteralSharePrefix = L"\\\\?\\UNC\\";

// A root such as "C:" or "UNC\server\share", and the names below it.
struct SParts {
    std::wstring root;
    std::vector<std::wstring> names;
};

std::vector<std::wstring> NamesOf(std::wstring_view path) {
    return Split(path, L'\\', EEmptyPieces::Skip);
}

std::optional<SParts> SplitFullPath(const std::wstring& path) {
    const std::vector<std::wstring> names = NamesOf(path);
    if (path.size() >= 3 && path.substr(1, 2) == L":\\")
        return SParts{names[0], {names.begin() + 1, names.end()}};
    if (path.starts_with(L"\\\\") && names.size() >= 2 && names[0] != L"." && names[0] != L"?")
        return SParts{L"UNC\\" + names[0] + L'\\' + names[1], {names.begin() + 2, names.end()}};
    return std::nullopt;
}

std::optional<SParts> SplitPath(const std::wstring& path, const std::wstring& currentFolder) {
    if (path.starts_with(L"\\\\") || path.find(L':') != path.npos)
        return SplitFullPath(path);
    std::optional<SParts> parts = SplitFullPath(DisplayPath(currentFolder));
    if (!parts || path.empty())
        return std::nullopt;
    if (path.starts_with(L'\\'))
        parts->names.clear();
    std::ranges::copy(NamesOf(path), std::back_inserter(parts->names));
    return parts;
}

}  // namespace

std::optional<SLiteralPath> SLiteralPath::Resolve(std::wstring path, const std::wstring& currentFolder) {
    std::ranges::replace(path, L'/', L'\\');
    if (path.starts_with(kLiteralPrefix) && !SplitFullPath(path = DisplayPath(path)))
        return std::nullopt;
    const std::optional<SParts> parts = SplitPath(path, currentFolder);
    if (!parts)
        return std::nullopt;

    const std::wstring root = std::wstring(kLiteralPrefix) + parts->root;
    std::wstring text = root;
    for (const std::wstring& name : parts->names) {
        if (name.find_first_of(L":*?\"<>|") != name.npos || (name == L".." && text == root))
            return std::nullopt;
        if (name == L"..")
            text.erase(text.rfind(L'\\'));
        else if (name != L".")
            text += L'\\' + name;
    }
    return SLiteralPath{text, text == root};
}

std::wstring DisplayPath(const std::wstring& literalPath) {
    if (literalPath.starts_with(kLiteralSharePrefix))
        return L"\\\\" + literalPath.substr(kLiteralSharePrefix.size());
    return literalPath.starts_with(kLiteralPrefix) ? literalPath.substr(kLiteralPrefix.size()) : literalPath;
}
