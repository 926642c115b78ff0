#include "KorvaneLib/Public/Common/text/Numbers.h"

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "tests/support/Test.h"

TEST_CASE("sizes are scaled to the largest unit and grouped") {
    const struct {
        int64_t bytes;
        int decimals;
        std::wstring text;
    } cases[] = {
        {0, 0, L"0 B"},          {1023, 2, L"1,023.00 B"},  {1024, 0, L"1 KB"},      {1536, 2, L"1.50 KB"},
        {1572864, 1, L"1.5 MB"}, {INT64_MAX, 1, L"8.0 EB"}, {-2048, 0, L"-2,048 B"},
    };
    for (const auto& c : cases)
        CHECK(FormatByteSize(c.bytes, c.decimals) == c.text);
    CHECK(FormatByteSize(5'000'000'000, 0, EByteScale::Bytes, EUnitName::Hidden) == std::wstring{L"5,000,000,000"});
    CHECK(FormatNumber(1234.56) == std::wstring{L"1,234.6"});
    CHECK(FormatNumber(0.25001) == std::wstring{L"0.3"});
}

TEST_CASE("a leading number is read, unless it may have overflowed") {
    CHECK(StringToInt(L" -12abc") == -12);
    CHECK(StringToInt(L"abc") == 0);
    CHECK_THROWS_AS(StringToInt(L"2147483647"), Exceptions::ValueOutOfRangeException<int>);
    CHECK_THROWS_AS(StringToInt(L"-99999999999"), Exceptions::ValueOutOfRangeException<int>);
}
