#include "KorvaneLib/Public/Common/GuardedCall.h"

#include <stdexcept>

#include "WinKit/Error.h"
#include "tests/support/Test.h"

TEST_CASE("whatever is thrown becomes a result and a message") {
    const struct {
        void (*call)();
        HRESULT result;
        std::wstring message;
    } cases[] = {
        {[] { throw CAtlException(0x8bad0001); }, static_cast<HRESULT>(0x8bad0001), L"HRESULT 0x8bad0001"},
        {[] { throw std::runtime_error("no room"); }, E_FAIL, L"no room"},
        {[] { throw unsigned{ERROR_ACCESS_DENIED}; }, E_ACCESSDENIED, L"Access denied."},
        {[] { throw 1.5; }, E_FAIL, L"Unknown exception."},
    };
    for (const auto& c : cases) {
        const auto caught = CallGuarded("Test", c.call);
        REQUIRE(caught);
        CHECK(caught->result == c.result);
        CHECK(caught->message == c.message);
    }
    CHECK_FALSE(CallGuarded("Test", [] {}));
}
