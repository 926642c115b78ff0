#include <new>

#include "KorvaneGUI/shell/operations/VolumeOperationScheduler.h"
#include "tests/support/Test.h"

namespace {

constexpr DWORD kPatience = 90'000;

// Writes down what happens, in order. A pass can be held in its first task while more are queued behind it.
class CWatchedScheduler {
public:
    CWatchedScheduler() {
        scheduler.started.Connect([this] { Note(L"("); });
        scheduler.finished.Connect([this](HRESULT passResult) {
            Note(L")");
            result = passResult;
            finished_.Set();
        });
    }

    LongTask Noting(const wchar_t* name) {
        return [=, this](_SExecutionContext& context) {
            Note(context.IsStopped() ? L"stopped" : context.IsPaused() ? L"paused" : name);
        };
    }

    void StartAndHold(LongTask then) {
        scheduler.QueueMethod([=, this](_SExecutionContext& context) {
            entered_.Set();
            const HANDLE events[] = {released_.Get(), context.StopEvent()};
            ::WaitForMultipleObjects(std::size(events), events, FALSE, kPatience);
            then(context);
        });
        REQUIRE(entered_.Wait(kPatience));
    }

    std::wstring ReleaseAndFinish() {
        released_.Set();
        REQUIRE(finished_.Wait(kPatience));
        return std::exchange(notes_, {});
    }

    HRESULT result = E_PENDING;

private:
    void Note(const wchar_t* text) { notes_ += text; }

    std::wstring notes_;
    CEvent entered_{EReset::Auto};
    CEvent released_{EReset::Auto};
    CEvent finished_{EReset::Auto};

public:
    CVolumeOperationScheduler scheduler;
};

template <typename Exception>
LongTask Throwing(Exception exception) {
    return [=](_SExecutionContext&) { throw exception; };
}

}  // namespace

TEST_CASE("the pass ends with the last task's result, and only a failure with a result of its own drops the queue") {
    const HRESULT aborted = HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED);
    const LongTask succeeding = [](_SExecutionContext&) {};
    const struct {
        LongTask first, last;
        std::wstring notes;
        HRESULT result;
    } cases[] = {
        {succeeding, succeeding, L"(b)", S_OK},
        {Throwing(CAtlException(E_ACCESSDENIED)), succeeding, L"()", E_ACCESSDENIED},
        {Throwing(CAtlException(ERROR_INVALID_STATE)), succeeding, L"()", HRESULT_FROM_WIN32(ERROR_INVALID_STATE)},
        {Throwing(std::bad_alloc()), succeeding, L"(b)", S_OK},
        {Throwing(5u), succeeding, L"(b)", S_OK},
        {succeeding, Throwing(std::bad_alloc()), L"(b)", aborted},
        {Throwing(std::bad_alloc()), Throwing(5u), L"(b)", aborted},
    };
    CWatchedScheduler watched;
    for (const auto& c : cases) {
        watched.StartAndHold(c.first);
        watched.scheduler.QueueMethod(watched.Noting(L"b"));
        watched.scheduler.QueueMethod(c.last);
        CHECK(watched.ReleaseAndFinish() == c.notes);
        CHECK(watched.result == c.result);
    }
}

TEST_CASE_FIXTURE(CWatchedScheduler, "an abort stops the running task and the queued ones, but no later one") {
    StartAndHold(Noting(L"a"));
    scheduler.QueueMethod(Noting(L"b"));
    scheduler.Pause();
    scheduler.Abort();
    CHECK(ReleaseAndFinish() == L"(stopped)");

    scheduler.QueueMethod(Noting(L"c"));
    CHECK(ReleaseAndFinish() == L"(c)");
}

TEST_CASE_FIXTURE(CWatchedScheduler, "shutting down stops the running task and runs nothing that was queued") {
    StartAndHold(Noting(L"a"));
    scheduler.QueueMethod(Noting(L"b"));
    scheduler.Shutdown();
    CHECK(ReleaseAndFinish() == L"(stopped)");
}

TEST_CASE_FIXTURE(CWatchedScheduler, "a pause is announced once, and before the task can see it") {
    int announcements = 0;
    scheduler.paused.Connect([&] {
        ++announcements;
        CHECK_FALSE(scheduler.IsPaused());
    });
    StartAndHold(Noting(L"a"));
    scheduler.Pause();
    scheduler.Pause();
    CHECK(ReleaseAndFinish() == L"(paused)");
    CHECK(announcements == 1);

    scheduler.Resume();
    CHECK_FALSE(scheduler.IsPaused());
}

TEST_CASE("a scheduler that is aborting cannot be paused") {
    CVolumeOperationScheduler scheduler;
    scheduler.Abort();
    scheduler.Pause();
    CHECK_FALSE(scheduler.IsPaused());
}
