#include "KorvaneGUI/options/defrag/CategoryRules.h"
#include "KorvaneGUI/options/exclude/ExclusionList.h"
#include "KorvaneGUI/options/quickdefrag/QuickDefragRules.h"
#include "KorvaneGUI/res/StringIds.h"
#include "tests/support/Test.h"

using enum SExcludedType::EKind;

TEST_CASE("a category is refused when it would break the stored texts or repeat a name") {
    const std::vector<FileCategory> categories{{L"Archives", L"*.zip"}, {L"Movies", L"*.avi"}};
    const struct {
        std::wstring name, masks, problem;
    } cases[] = {
        {L"Music", L"*.mp3|*.ogg", {}},
        {L"MOVIES", L"*.avi", {}},
        {L"archives", L"*.avi", L"Category 'Archives' already exists"},
        {{}, L"*.avi", L"Invalid category name"},
        {L" \t\x3000", L"*.avi", L"Invalid category name"},
        {L"a|b", L"*.avi", L"Category name contains invalid characters"},
        {L"a;b", L"*.avi", L"Category name contains invalid characters"},
        {L"a;b", L"*.a<*.b", L"Extensions contain invalid characters"},
        {L"Music", L"C:*.mp3", L"Extensions contain invalid characters"},
        {L"Music", L"  ", L"Extensions contain invalid characters"},
    };
    for (const auto& c : cases)
        CHECK(FindCategoryProblem({c.name, c.masks}, L"Movies", categories).value_or(std::wstring()) == c.problem);
}

TEST_CASE("exclusions list file types first, then paths, whatever their case") {
    std::vector<SExcludedType> rules{{Folder, L"D:\\Work", L"*.a|*.b"},
                                     {FileTypes, {}, L"*.ZIP"},
                                     {File, L"d:\\a.txt", L"*"},
                                     {Folder, L"C:\\", L"*"},
                                     {FileTypes, {}, L"*.iso"}};
    SortExclusions(rules);
    std::wstring lines;
    for (const SExcludedType& rule : rules)
        lines += DescribeExclusion(rule) + L' ';
    CHECK(lines == L"*.iso *.ZIP C:\\* d:\\a.txt D:\\Work\\*.a|*.b ");
}

TEST_CASE("exclusions are the same by kind and subject alone") {
    const SExcludedType folder{Folder, L"D:\\Work", L"*", true};
    CHECK(IsSameExclusion(folder, {Folder, L"d:\\work", L"*.a", false}));
    CHECK_FALSE(IsSameExclusion(folder, {File, L"D:\\Work", L"*", true}));
    CHECK_FALSE(IsSameExclusion({FileTypes, {}, L"*.a"}, {FileTypes, {}, L"*.b"}));
}

TEST_CASE("custom Quick Defrag rules name their first problem") {
    constexpr int kOff = -1, kNone = 0;
    const struct {
        int size, count, min, max, problem;
    } cases[] = {
        {kOff, kOff, kOff, kOff, IDS_QUICK_NO_RULE},
        {0, 0, kOff, 0, IDS_QUICK_FRAGMENT_SIZE_TOO_SMALL},
        {1, 0, kOff, 0, IDS_QUICK_FRAGMENT_COUNT_TOO_SMALL},
        {1, 1, 0, 0, IDS_QUICK_MAX_SIZE_TOO_SMALL},
        {kOff, kOff, 100, 100, IDS_QUICK_LIMITS_EQUAL},
        {kOff, kOff, 200, 100, IDS_QUICK_LIMITS_CROSSED},
        {kOff, kOff, 100, 200, kNone},
        {kOff, kOff, 0, kOff, kNone},
    };
    for (const auto& c : cases) {
        SQuickDefragParameters rules{c.size,          c.count,       c.min,         c.max, c.size != kOff,
                                     c.count != kOff, c.min != kOff, c.max != kOff, true};
        CHECK(FindQuickDefragProblem(rules).value_or(kNone) == c.problem);
        rules.customRules = false;
        CHECK_FALSE(FindQuickDefragProblem(rules));
    }
}
