#include "KorvaneGUI/options/schedule/StartTimeFormat.h"

#include "tests/support/Test.h"

TEST_CASE("a start time is shown without seconds in the locale's own order and words") {
    const struct {
        const wchar_t *picture, *shown;
    } cases[] = {
        {L"h:mm:ss tt", L"h:mm tt"},
        {L"HH:mm:ss", L"HH:mm"},
        {L"tt h:mm:ss", L"tt h:mm"},
        {L"H.mm.ss", L"H.mm"},
        {L"H' h 'mm' min 'ss' s'", L"H' h 'mm' min '"},
        {L"HH'h'mm'm'ss's'", L"HH'h'mm'm'"},
        {L"H'\x6642'mm'\x5206'ss'\x79D2'", L"H'\x6642'mm'\x5206'"},
        {L"H:mm", L"H:mm"},
        {L"'ss 'H:mm", L"'ss 'H:mm"},
        {L"", L""},
    };
    for (const auto& c : cases)
        CHECK(WithoutSeconds(c.picture) == c.shown);
}
