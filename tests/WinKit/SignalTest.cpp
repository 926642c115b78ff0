#include "WinKit/Signal.h"

#include "tests/support/Test.h"

TEST_CASE("slots run by group, and only while their receiver lives") {
    Signal<wchar_t> signal;
    std::wstring calls;
    signal.Connect([&](wchar_t letter) { calls += letter; });
    {
        CConnections receiver;
        receiver += signal.Connect(2, [&](wchar_t) { calls += L'2'; });
        receiver += signal.Connect(1, [&](wchar_t) { calls += L'1'; });
        signal(L'C');
    }
    signal(L'D');
    CHECK(calls == L"12CD");
}
