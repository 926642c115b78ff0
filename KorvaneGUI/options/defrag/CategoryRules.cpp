#include "KorvaneGUI/options/defrag/CategoryRules.h"

#include <algorithm>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Text.h"

namespace {

constexpr wchar_t kWhiteSpace[] =
    L"\t\n\v\f\r \x0085\x00A0\x1680\x180E\x2000\x2001\x2002\x2003\x2004\x2005\x2006\x2007\x2008\x2009\x200A\x2028\x2029"
    L"\x202F\x205F\x3000";
constexpr wchar_t kNotInNames[] = {GetCategoryItemSeparator(), GetCategoryFlagSeparator(), L'\0'};
constexpr wchar_t kNotInMasks[] = L"<>/\\:";

bool IsBlank(const std::wstring& text) {
    return text.find_first_not_of(kWhiteSpace) == text.npos;
}

bool ContainsAny(const std::wstring& text, const wchar_t* characters) {
    return text.find_first_of(characters) != text.npos;
}

}  // namespace

SCategoryTexts FormatFileCategories(const std::vector<FileCategory>& categories) {
    SCategoryTexts texts;
    for (const FileCategory& category : categories) {
        if (!texts.categories.empty()) {
            texts.categories += GetCategoryItemSeparator();
            texts.extensions += GetCategoryGroupSeparator();
        }
        texts.categories += category.name + GetCategoryFlagSeparator() + (category.enabled ? L'1' : L'0');
        texts.extensions += category.masks;
    }
    return texts;
}

std::optional<std::wstring> FindCategoryProblem(const FileCategory& category, const std::wstring& startingName,
                                                const std::vector<FileCategory>& categories) {
    if (ContainsAny(category.masks, kNotInMasks) || IsBlank(category.masks))
        return LoadText(IDS_CATEGORY_MASK_CHARACTERS);
    if (ContainsAny(category.name, kNotInNames))
        return LoadText(IDS_CATEGORY_NAME_CHARACTERS);
    const auto namesake = std::ranges::find(categories, ToLower(category.name),
                                            [](const FileCategory& other) { return ToLower(other.name); });
    if (namesake != categories.end() && ToLower(category.name) != ToLower(startingName))
        return ExpandInserts(LoadText(IDS_CATEGORY_EXISTS), {namesake->name});
    if (IsBlank(category.name))
        return LoadText(IDS_CATEGORY_NAME_INVALID);
    return std::nullopt;
}
