#include "WinKit/Format.h"

#include "tests/support/Test.h"

TEST_CASE("formats have Microsoft's meanings, at any length") {
    CHECK(Format(L"%s %S %c%C", std::wstring{L"wide \u0101"}, "narrow", L'D', ':') == L"wide \u0101 narrow D:");
    CHECK(Format(L"%I64d 0x%08x", -5'000'000'000LL, E_ABORT) == L"-5000000000 0x80004004");

    const std::wstring longText(70'000, L'x');
    CHECK(Format(L"<%s>", longText) == L"<" + longText + L">");
}
