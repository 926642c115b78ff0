#include <bit>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "KorvaneGUI/options/UI/AutoUpdate/CheckForUpdates.h"
#include "KorvaneGUI/options/UI/AutoUpdate/UpdateReply.h"
#include "tests/support/Test.h"

namespace {

FILETIME DaysAgo(int days) {
    constexpr int64_t kTicksPerDay = 864'000'000'000;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return std::bit_cast<FILETIME>(std::bit_cast<int64_t>(now) - days * kTicksPerDay);
}

std::string ReplyOfSize(size_t bytes) {
    return "$$$|1|" + std::string(bytes - 10, '7') + "|$$$";
}

}  // namespace

TEST_CASE("every flag but 0 announces an update, and the version is kept either way") {
    for (const char flag : {'0', '1', 'x'}) {
        CAPTURE(flag);
        std::string text = "$$$|?|1.20.310|$$$";
        text[text.find('?')] = flag;
        const SUpdateReply reply = ParseUpdateReply(text);
        CHECK(reply.isUpdateAvailable == (flag != '0'));
        CHECK(reply.newVersion == L"1.20.310");
    }
}

TEST_CASE("a reply needs its frame, its separator and 12 to 127 bytes") {
    CHECK(ParseUpdateReply(ReplyOfSize(12)).newVersion == L"77");
    CHECK_NOTHROW(ParseUpdateReply(ReplyOfSize(127)));

    const std::string invalid[] = {
        "", ReplyOfSize(11), ReplyOfSize(128), "$$#|1|1.20|$$$", "$$$|10|1.20|$$$", "$$$|1|1.20|$$$\n"};
    for (const std::string& text : invalid) {
        CAPTURE(text);
        CHECK_THROWS_AS(ParseUpdateReply(text), std::logic_error);
    }
}

TEST_CASE("a check is due once the interval has passed") {
    const struct {
        int frequency, daysAgo;
        bool needed;
    } cases[] = {{10, 9, false}, {10, 10, true}, {0, 0, true}, {0, -1, false}, {INT_MAX, 10'000, false}};
    CCheckForUpdates checker({}, {}, {}, false);
    for (const auto& c : cases) {
        CAPTURE(c.frequency);
        CAPTURE(c.daysAgo);
        checker.SetAutoUpdatesFrequency(c.frequency);
        checker.SetLastCheckTime(DaysAgo(c.daysAgo));
        CHECK(checker.IsCheckNeeded() == c.needed);
    }
}

TEST_CASE("a damaged date counts as never") {
    CCheckForUpdates checker({}, {}, {}, false);
    for (const wchar_t* date : {L"29990230", L"2999011", L"tomorrow", L""}) {
        checker.SetLastCheckTimeString(date);
        CHECK(checker.IsCheckNeeded());
        CHECK(checker.GetLastCheckTimeString() == L"19700101");
    }
}
