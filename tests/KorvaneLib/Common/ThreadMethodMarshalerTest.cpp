#include "KorvaneLib/Public/Common/ThreadMethodMarshaler.h"

#include <stdexcept>
#include <vector>

#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "tests/support/Test.h"

namespace {

constexpr DWORD kPatience = 60'000;

struct SWorkerFixture {
    // Returns when the worker has run everything that was queued before.
    void Drain() {
        marshaler.QueueMethod([this] { done.Set(); });
        REQUIRE(done.Wait(kPatience));
    }

    // Keeps the worker inside a call until gate is set.
    void Block() {
        marshaler.QueueMethod([this] {
            done.Set();
            gate.Wait();
        });
        REQUIRE(done.Wait(kPatience));
    }

    CThreadMethodMarshaler::Method Record(int number) {
        return [this, number] { calls.push_back(number); };
    }

    std::vector<int> calls;
    CEvent done{EReset::Auto};
    CEvent gate{EReset::Auto};
    CThreadMethodMarshaler marshaler;
};

}  // namespace

TEST_CASE_FIXTURE(SWorkerFixture, "calls run in order, also after one that throws and when the worker queues them") {
    marshaler.QueueMethod(Record(1));
    marshaler.QueueMethod([] { throw std::runtime_error("failed"); });
    marshaler.QueueMethod({});
    marshaler.QueueMethod([&] {
        marshaler.QueueMethod(Record(3));
        calls.push_back(2);
    });
    Drain();
    Drain();
    CHECK(calls == std::vector{1, 2, 3});
}

TEST_CASE_FIXTURE(SWorkerFixture, "of a burst of delayed calls only the last runs, and not at once") {
    const HANDLE timer = marshaler.CreateTimer();
    Block();
    marshaler.QueueDelayedMethod(gate.Get(), Record(-1));
    for (int i = 1; i < 10; ++i)
        marshaler.QueueDelayedMethod(timer, Record(i));
    const CStopwatch stopwatch;
    marshaler.QueueDelayedMethod(timer, [&] {
        calls.push_back(10);
        marshaler.QueueDelayedMethod(timer, [&] { done.Set(); });
    });
    gate.Set();
    REQUIRE(done.Wait(kPatience));
    CHECK(stopwatch.GetElapsedSeconds() > 0.4);
    CHECK(calls == std::vector{10});
}

TEST_CASE_FIXTURE(SWorkerFixture, "a handle's latest action runs each time it is signalled, until it is removed") {
    const CEvent watched{EReset::Auto};
    REQUIRE(marshaler.AddWaitHandle(watched.Get(), Record(-1)) == S_OK);
    REQUIRE(marshaler.AddWaitHandle(watched.Get(), [&] {
        calls.push_back(1);
        done.Set();
    }) == S_OK);
    Drain();
    for (int i = 0; i < 2; ++i) {
        watched.Set();
        REQUIRE(done.Wait(kPatience));
    }

    // Removing doesn't wait for a busy worker, which might in turn be waiting for the caller.
    Block();
    marshaler.RemoveWaitHandle(watched.Get());
    watched.Set();
    gate.Set();
    Drain();
    Drain();
    CHECK(calls == std::vector{1, 1});
    CHECK(watched.IsSet());
}

TEST_CASE_FIXTURE(SWorkerFixture, "more handles than a thread can wait for are refused, and the worker goes on") {
    for (int i = 1; i < MAXIMUM_WAIT_OBJECTS; ++i)
        REQUIRE(marshaler.CreateTimer());
    CHECK_FALSE(marshaler.CreateTimer());
    CHECK(marshaler.AddWaitHandle(gate.Get(), Record(1)) == E_INVALIDARG);
    Drain();
}

TEST_CASE_FIXTURE(SWorkerFixture, "shutting down waits for the running call and drops the others") {
    // Each call queues the next, so the queue is never empty.
    bool inCall = false;
    CThreadMethodMarshaler::Method endless = [&] {
        inCall = true;
        marshaler.QueueMethod(endless);
        done.Set();
        ::Sleep(20);
        inCall = false;
    };
    marshaler.QueueMethod(endless);
    REQUIRE(done.Wait(kPatience));
    marshaler.Shutdown();
    CHECK_FALSE(inCall);
}
