#include "KorvaneLib/status/StatusReporter.h"

#include <functional>
#include <optional>
#include <vector>

#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Thread.h"
#include "tests/support/Test.h"

namespace {

using enum EOperationState;
constexpr auto kType = EOperationType::Defrag;
constexpr DWORD kHalfSecond = 500;

struct SReporterFixture {
    SReporterFixture() {
        volume->StatusChangedSignal.Connect([this](const StatusPtr& status) {
            states.push_back(status->GetState());
            if (status->GetState() == Paused)
                user.emplace(whenPaused);
        });
    }

    bool Publishes(EOperationType type, double progress, const wchar_t* text) {
        states.clear();
        reporter.ReportProgress(type, progress, text);
        return !states.empty();
    }

    _SExecutionContext context;
    std::shared_ptr<CVolume> volume = std::make_shared<CVolume>(SVolumeProperties{.letter = L'D'});
    CStatusReporter reporter{context, volume};
    std::vector<EOperationState> states;
    std::function<void()> whenPaused;
    std::optional<CThread> user;
};

}  // namespace

TEST_CASE_FIXTURE(SReporterFixture,
                  "running records are dropped until they add half a per cent to the last published") {
    CHECK(Publishes(kType, 0, L"a"));
    CHECK_FALSE(Publishes(kType, 0.004, L"a"));
    CHECK(Publishes(kType, 0.005, L"a"));
    CHECK_FALSE(Publishes(kType, 0, L"a"));
    CHECK(Publishes(EOperationType::FileList, 0, L"a"));
    reporter.Report(EOperationType::FileList, Resumed);
    CHECK(Publishes(EOperationType::FileList, 0, L"a"));
}

TEST_CASE_FIXTURE(SReporterFixture, "a new text alone is published only after half a second") {
    const DWORD start = ::GetTickCount();
    CHECK(Publishes(kType, 0, L"a"));
    while (reporter.MillisecondsSinceLastStatus() < kHalfSecond)
        ::Sleep(10);
    CHECK_FALSE(Publishes(kType, 0, L"a"));
    CHECK(Publishes(kType, 0, L"b"));
    while (!Publishes(kType, 0, L"c"))
        ::Sleep(10);
    CHECK(::GetTickCount() - start >= 1000);
}

TEST_CASE_FIXTURE(SReporterFixture, "a pause is reported and sat out, and the progress from before it comes back") {
    CHECK(CheckPauseAndAbort(reporter, kType, EReportAbort::Yes));
    reporter.ReportProgress(kType, 0.25);
    context.Pause();
    whenPaused = [&] { context.Resume(); };
    CHECK(CheckPauseAndAbort(reporter, kType, EReportAbort::Yes));
    CHECK_FALSE(context.IsPaused());
    CHECK(states == std::vector{Running, Paused, Resumed, Running});
    CHECK(volume->GetLastStatus()->GetProgress() == 0.25);
}

TEST_CASE_FIXTURE(SReporterFixture, "a stop ends a pause, holds until it is cleared, and is reported only on request") {
    context.Pause();
    whenPaused = [&] { context.Stop(); };
    CHECK_FALSE(CheckPauseAndAbort(reporter, kType, EReportAbort::Yes));
    context.Resume();
    CHECK_FALSE(CheckPauseAndAbort(reporter, kType, EReportAbort::No));
    context.ClearStop();
    CHECK(CheckPauseAndAbort(reporter, kType, EReportAbort::Yes));
    CHECK(states == std::vector{Paused, Resumed, Aborted});
}
