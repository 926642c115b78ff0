#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "WinKit/Thread.h"
#include "WinKit/ui/Window.h"
#include "tests/KorvaneGUI/shell/Pumping.h"

TEST_CASE("more calls than a message queue holds all run, in order and on the window thread") {
    constexpr size_t kCalls = 30'000;
    CMessageMethodMarshaler marshaler;
    std::vector<size_t> order;
    DWORD thread = 0;
    CThread([&] {
        for (size_t i = 0; i < kCalls; ++i)
            marshaler.QueueMethod([&, i] { order.push_back(i); });
        marshaler.QueueMethod([&] { thread = ::GetCurrentThreadId(); });
    }).Join();

    PumpUntil([&] { return thread != 0; });
    CHECK(thread == ::GetCurrentThreadId());
    CHECK(order.size() == kCalls);
    CHECK(std::ranges::is_sorted(order));
}

TEST_CASE("the calls behind one that runs a message loop, or throws, run after it") {
    CMessageMethodMarshaler marshaler;
    std::wstring notes;
    marshaler.QueueMethod([&] {
        marshaler.QueueMethod([&] { notes += L'c'; });
        while (DispatchOneMessage()) {
        }
        notes += L'a';
        throw std::runtime_error("x");
    });
    marshaler.QueueMethod([&] { notes += L'b'; });
    PumpUntil([&] { return notes.size() == 3; });
    CHECK(notes == L"abc");
}

TEST_CASE("painting gets through a queue that never runs dry") {
    struct CPainted : CWindow {
        MessageResult OnMessage(const SMessage& message) override {
            paints += message.id == WM_PAINT;
            return kNotHandled;
        }
        int paints = 0;
    } window;
    window.Create({L"Painted"}, {.style = WS_POPUP | WS_VISIBLE, .bounds = {0, 0, 50, 50}});

    CMessageMethodMarshaler marshaler;
    int calls = 0;
    std::function<void()> flood = [&] {
        ++calls;
        marshaler.QueueMethod(flood);
    };
    flood();
    window.paints = 0;
    window.Invalidate();
    PumpUntil([&] { return window.paints > 0; });

    const int callsSoFar = calls;
    PumpUntil([&] { return calls > callsSoFar; });
}

TEST_CASE("no call runs after the shutdown") {
    CMessageMethodMarshaler marshaler;
    bool ran = false;
    marshaler.QueueMethod([&] { marshaler.Shutdown(); });
    marshaler.QueueMethod([&] { ran = true; });
    while (DispatchOneMessage()) {
    }
    CHECK_FALSE(ran);
}
