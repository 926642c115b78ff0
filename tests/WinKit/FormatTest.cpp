#include "WinKit/Format.h"

#include "tests/support/Test.h"

TEST_CASE("formats have Microsoft's meanings, at any length") {
    CHECK(Format(L"%s %S %c%C", std::wstring{L"wide \u0101"}, "narrow", L'D', ':') == L"wide \u0101 narrow D:");
    CHECK(Format(L"%I64d 0x%08x", -5'000'000'000LL, E_ABORT) == L"-5000000000 0x80004004");

    const std::wstring longText(70'000, L'x');
    CHECK(Format(L"<%s>", longText) == L"<" + longText + L">");
}

TEST_CASE("a message template takes its inserts by number, and survives a faulty translation") {
    const struct {
        const wchar_t* pattern;
        std::wstring expected;
    } cases[] = {
        {L"%1 (%2!c!:)", L"Data %2 (D:)"},
        {L"%2, %2 and 5%%", L"D, D and 5%"},
        {L"%2! %3 %0 %", L"D! %3 %0 %"},
    };
    for (const auto& c : cases)
        CHECK(ExpandInserts(c.pattern, {L"Data %2", L"D"}) == c.expected);
}

TEST_CASE("a text may stand for a format only when it takes the same arguments") {
    const struct {
        const wchar_t* text;
        const wchar_t* format;
        bool same;
    } cases[] = {
        {L"Status: %s", L"Zustand: %s", true},
        {L"%-8s: %5.1f%%", L"%s = %.2f %%", true},
        {L"No inserts", L"Keine 100%% sicher", true},
        {L"%s", L"%s %s", false},
        {L"%s", L"%d", false},
        {L"%s", L"%S", false},
        {L"%d", L"%I64d", false},
        {L"%s of %s", L"%s", false},
        {L"%*d", L"%d", false},
        {L"%d", L"%n", false},
        {L"%d%%", L"%d%", false},
        {L"", L"%s", false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.format);
        CHECK(HasSameConversions(c.text, c.format) == c.same);
    }

    // Reading fewer of the arguments is safe as well.
    CHECK(TakesArgumentsOf(L"http://host/page", L"%s%s"));
    CHECK(TakesArgumentsOf(L"http://host/page?v=%s", L"%s%s"));
    CHECK_FALSE(TakesArgumentsOf(L"http://host/page?v=%s&l=%s&x=%s", L"%s%s"));
    CHECK_FALSE(TakesArgumentsOf(L"http://host/page?v=%d", L"%s%s"));
}
