#include "KorvaneLib/Public/Common/ExcludedType.h"

#include <algorithm>

namespace {

constexpr wchar_t kSeparator = L'|';
constexpr size_t kTagLength = 4;
constexpr size_t kRecursionFieldLength = 2;

std::wstring_view From(std::wstring_view text, size_t position) {
    return text.substr(std::min(position, text.size()));
}

void ParseFolderRule(std::wstring_view text, SExcludedType& rule) {
    rule.kind = SExcludedType::EKind::Folder;
    rule.recurse = text.starts_with(L'R');
    text = From(text, text.find_first_not_of(kSeparator, kRecursionFieldLength));
    rule.path = text.substr(0, text.find(kSeparator));
    rule.mask = From(text, rule.path.size() + 1);
}

}  // namespace

bool SExcludedType::Parse(std::wstring_view text, SExcludedType& rule) {
    const auto tag = text.substr(0, kTagLength);
    const auto rest = From(text, kTagLength + 1);
    if (rest.empty())
        return false;

    if (tag == L"PATH") {
        ParseFolderRule(rest, rule);
    } else if (tag == L"FILE") {
        rule.kind = EKind::File;
        rule.path = rest;
    } else if (tag == L"TYPE") {
        rule.kind = EKind::FileTypes;
        rule.path.clear();
        rule.mask = rest;
    } else {
        return false;
    }
    return true;
}

std::wstring SExcludedType::Format(const SExcludedType& rule) {
    if (rule.kind == EKind::Folder)
        return (rule.recurse ? L"PATH|R|" : L"PATH|N|") + rule.path + kSeparator + rule.mask;
    return rule.kind == EKind::File ? L"FILE|" + rule.path : L"TYPE|" + rule.mask;
}
