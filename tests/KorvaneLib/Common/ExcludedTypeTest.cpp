#include "KorvaneLib/Public/Common/ExcludedType.h"

#include "tests/support/Test.h"

using enum SExcludedType::EKind;

TEST_CASE("every kind of rule has a text that reads back the same") {
    const struct {
        std::wstring text;
        SExcludedType rule;
    } cases[] = {
        {L"PATH|N|D:\\Temp|*.tmp|*.bak", {Folder, L"D:\\Temp", L"*.tmp|*.bak", false}},
        {L"PATH|R|D:\\|", {Folder, L"D:\\", {}, true}},
        {L"FILE|D:\\a b.txt", {File, L"D:\\a b.txt"}},
        {L"TYPE|*.iso|*.vhd", {FileTypes, {}, L"*.iso|*.vhd"}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        SExcludedType rule;
        CHECK(SExcludedType::Parse(c.text, rule));
        CHECK(rule == c.rule);
        CHECK(SExcludedType::Format(c.rule) == c.text);
    }
}

TEST_CASE("a folder rule may end early") {
    const struct {
        const wchar_t* text;
        SExcludedType rule;
    } cases[] = {
        {L"PATH|R|D:\\Temp", {Folder, L"D:\\Temp", {}, true}},
        {L"PATH|R||D:\\Temp", {Folder, L"D:\\Temp", {}, true}},
        {L"PATH|N", {Folder, {}, {}, false}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        SExcludedType rule{File, L"D:\\old.txt", L"*.old", true};
        CHECK(SExcludedType::Parse(c.text, rule));
        CHECK(rule == c.rule);
    }
}

TEST_CASE("any other text is refused and changes nothing") {
    const SExcludedType before{File, L"D:\\kept"};
    for (const wchar_t* text : {L"", L"TYPE|", L"type|*.iso", L"MASK|*.iso"}) {
        SExcludedType rule = before;
        CHECK_FALSE(SExcludedType::Parse(text, rule));
        CHECK(rule == before);
    }
}
