#include "KorvaneLib/volume/files/NamePool.h"

#include <algorithm>

namespace {
constexpr size_t kPageCharacters = 0x8000;
}  // namespace

std::wstring_view CNamePool::Store(std::wstring_view name) {
    if (pages_.empty() || pages_.back().capacity() - pages_.back().size() < name.size())
        pages_.emplace_back().reserve(std::max(kPageCharacters, name.size()));
    std::wstring& page = pages_.back();
    page += name;
    return std::wstring_view{page}.substr(page.size() - name.size());
}
