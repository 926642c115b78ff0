#include "KorvaneLib/Public/Common/text/Wildcard.h"

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "tests/support/Test.h"

TEST_CASE("a mask matches the whole name, with ordinary wildcards and without regard to case") {
    const struct {
        std::wstring name, mask;
        bool matches;
    } cases[] = {
        {L"archive.zip", L"*.ZIP", true},
        {L"archive.zip.bak", L"*.zip", false},
        {L"a.zip.zip", L"*.zip", true},
        {L"ABC", L"a?c", true},
        {L"AC", L"a?c", false},
        {L"data", L"data**", true},
        {L"data", L"data*?", false},
        {L"database", L"data", false},
        {L"disk.vhd", L"*?.vhd", true},
        {L".vhd", L"*?.vhd", false},
        {L"C:\\a\\b\\c.tmp", L"C:\\a\\**.tmp", true},
        {L"отчёт.txt", L"ОТЧЁТ.*", true},
        {std::wstring(200, L'a'), L"*a*a*a*a*a*a*a*a*a*a*a*a*b", false},  // endless for a matcher that recurses
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CAPTURE(c.mask);
        CHECK(MatchWildcard(c.name, c.mask) == c.matches);
    }
}

TEST_CASE("an empty name or mask is refused") {
    CHECK_THROWS_AS(MatchWildcard(L"", L"*"), Exceptions::Exception);
    CHECK_THROWS_AS(MatchWildcard(L"a", L""), Exceptions::Exception);
}
