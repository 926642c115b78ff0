#include "KorvaneGUI/filelists/search/FileSearcher.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/KorvaneGUI/drivemap/AnalyzedDrives.h"
#include "tests/KorvaneGUI/shell/Pumping.h"
#include "tests/support/Test.h"

namespace {

constexpr int64_t kMegabyte = 1 << 20;
constexpr int64_t kLargest = SSearchParameters::kLargestValue;
constexpr DWORD kLongerThanBetweenResults = 600;

const Rig::SLayout kDrive{
    .clusters = 20'000,
    .files = {
        {L"\\", {{1, 1}, {3, 1}}},
        {L"Temp\\", {{5, 1}, {7, 1}}},
        {.path = L"Temp\\ten.bin", .runs = {{100, 2000}, {3000, 560}}, .size = 10 * kMegabyte},
        {.path = L"over.bin", .runs = {{4000, 2000}, {7000, 560}, {8000, 1}}, .size = 10 * kMegabyte + 1},
        {.path = L"a.avi.bak", .runs = {{9000, 2560}}, .size = 10 * kMegabyte - 1},
        {L"xABCy.txt", {{10, 1}}},
        {L"bc", {{12, 1}}},
        {L"Отчёт.doc", {{14, 1}}},
        {L"empty.abc"},
    }};

SSearchParameters Named(const wchar_t* mask) {
    return {.nameOn = true, .fragmentsOn = false, .nameMask = mask};
}

std::wstring Join(const FragmentedFiles& files) {
    std::wstring paths;
    for (const auto& file : files)
        paths += (paths.empty() ? L"" : L" ") + file->GetPath();
    return paths;
}

struct SSearching : CAnalyzedDrives {
    SSearching() : CAnalyzedDrives({kDrive, {}}) {
        searcher.Initialize(navigator);
        connections += searcher.SearchResultsSignal.Connect([this](int id, const auto& found) {
            CHECK(id == CFileSearcher::kSearchId);
            results.push_back(found);
        });
        connections += navigator->LongTaskFinishedSignal.Connect([this](HRESULT) { ++finishedTasks; });
        connections += volume->StatusChangedSignal.Connect([this](const StatusPtr& status) {
            if (status->GetProgress() >= pauseAt) {
                pauseAt = kNever;
                navigator->GetScheduler().Pause();
            }
        });
    }
    ~SSearching() { navigator->Shutdown(); }

    EOperationState State() const { return volume->GetLastStatus()->GetState(); }

    void WaitForEnd() {
        PumpUntil([this] { return finishedTasks > 0; });
        finishedTasks = 0;
    }

    // Lets the search get so far, and holds it until results are due. The window thread's queue is left alone.
    void RunUntil(double progress, const std::function<void()>& start) {
        pauseAt = progress;
        start();
        while (pauseAt != kNever || State() != EOperationState::Paused)
            ::Sleep(1);
        ::Sleep(kLongerThanBetweenResults);
    }

    static constexpr double kNever = 2;
    const std::shared_ptr<CVolume> volume = navigator->GetCurrentVolume();
    CFileSearcher searcher;
    std::vector<std::shared_ptr<SSearchResultsContainer>> results;
    std::atomic<double> pauseAt = kNever;
    int finishedTasks = 0;
    CConnections connections;
};

}  // namespace

TEST_CASE("criteria are refused for the first thing that is wrong with a filter that is on") {
    const struct {
        SSearchParameters criteria;
        std::optional<int> refusal;
    } cases[] = {
        {{.largerThan = -1, .smallerThan = -1}, {}},
        {{.largerThanOn = true, .smallerThanOn = true, .largerThan = 0, .smallerThan = 1}, {}},
        {{.largerThanOn = true, .smallerThanOn = true, .largerThan = kLargest - 1, .smallerThan = kLargest}, {}},
        {{.largerThanOn = true, .smallerThanOn = true, .largerThan = -1, .smallerThan = 0},
         IDS_SEARCH_SMALLER_TOO_SMALL},
        {{.smallerThanOn = true, .smallerThan = kLargest + 1}, IDS_SEARCH_SMALLER_TOO_LARGE},
        {{.largerThanOn = true, .largerThan = -1}, IDS_SEARCH_LARGER_TOO_SMALL},
        {{.largerThanOn = true, .largerThan = kLargest}, IDS_SEARCH_LARGER_TOO_LARGE},
        {{.minimumFragments = 0}, SSearchParameters::kNoText},
        {{.nameOn = true, .largerThanOn = true, .smallerThanOn = true}, IDS_SEARCH_LIMITS_EQUAL},
        {{.largerThanOn = true, .smallerThanOn = true, .smallerThan = 5}, IDS_SEARCH_LIMITS_CROSSED},
        {{.nameOn = true}, IDS_SEARCH_MASK_EMPTY},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        std::optional<int> refusal;
        try {
            c.criteria.Validate();
        } catch (const SSearchParameters::CException& exception) {
            refusal = exception.textId;
        }
        CHECK(refusal == c.refusal);
    }
}

TEST_CASE_FIXTURE(SSearching, "a search finds each file with clusters that passes every filter, and never the root") {
    const struct {
        SSearchParameters criteria;
        const wchar_t* found;
    } cases[] = {
        {{}, L"D:\\over.bin D:\\Temp D:\\Temp\\ten.bin"},
        {{.minimumFragments = 3}, L"D:\\over.bin"},
        {{.largerThanOn = true, .fragmentsOn = false}, L"D:\\over.bin"},
        {{.largerThanOn = true, .smallerThanOn = true, .fragmentsOn = false, .largerThan = 1}, L"D:\\a.avi.bak"},
        {{.nameOn = true, .nameMask = L"b"}, L"D:\\over.bin D:\\Temp\\ten.bin"},
        {Named(L"abc"), L"D:\\xABCy.txt"},
        {Named(L"*.avi"), L"D:\\a.avi.bak"},
        {Named(L"?abc"), L"D:\\xABCy.txt"},
        {Named(L"?bc"), L""},
        {Named(L"b?"), L"D:\\bc"},
        {Named(L"оТЧЁ"), L"D:\\Отчёт.doc"},
        {Named(L"temp"), L"D:\\Temp"},
        {Named(L"entry"), L"D:\\Temp"},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        searcher.Search(c.criteria);
        WaitForEnd();
        CHECK(Join(results.back()->InOrder(ESearchOrder::ByPath)) == c.found);
        CHECK(State() == EOperationState::Finished);
    }
}

TEST_CASE_FIXTURE(SSearching, "a paused search") {
    const auto resume = [&] { navigator->GetScheduler().Resume(); };
    RunUntil(0.2, [&] { searcher.Search(Named(L"*")); });
    RunUntil(0.6, resume);
    RunUntil(0.8, resume);
    // Two sets of results have been made by now, and the window thread has taken none.

    SUBCASE("delivers only the newest results, and all of them once it is resumed") {
        PumpUntil([&] { return !DispatchOneMessage(); });
        REQUIRE(results.size() == 1);
        resume();
        WaitForEnd();
        CHECK(results.front()->Size() > 2);
        CHECK(results.front()->Size() < 7);
        CHECK(results.back()->Size() == 7);
    }
    SUBCASE("ends when it is stopped, with what it had found, and lets go of the collection") {
        navigator->GetScheduler().Abort();
        WaitForEnd();
        CHECK(State() == EOperationState::Aborted);
        REQUIRE(results.size() == 1);
        CHECK(results.back()->Size() < 7);
        CHECK(std::unique_lock(volume->GetFileCollection(), std::try_to_lock).owns_lock());
    }
    SUBCASE("delivers nothing once it is abandoned") {
        searcher.Abort();
        WaitForEnd();
        CHECK(State() == EOperationState::Aborted);
        CHECK(results.empty());
    }
    SUBCASE("delivers nothing while another volume is current") {
        navigator->SelectVolume(L'E');
        resume();
        WaitForEnd();
        CHECK(State() == EOperationState::Finished);
        CHECK(results.empty());
    }
}

TEST_CASE_FIXTURE(SSearching, "abandoning a queued search leaves the task ahead of it running") {
    const CEvent mayEnd{EReset::Manual};
    std::atomic<bool> ranToItsEnd = false;
    navigator->ExecuteLongTask(
        [&](const _SExecutionContext& context) { ranToItsEnd = mayEnd.Wait() && !context.IsStopped(); });
    searcher.Search({});
    searcher.Abort();
    mayEnd.Set();
    WaitForEnd();
    CHECK(ranToItsEnd);
    CHECK(results.empty());
    CHECK(volume->GetLastStatus()->GetOperationType() != EOperationType::Search);
}

TEST_CASE("results are ordered by one key without regard to case, and equal ones as they were found") {
    const auto file = [](const wchar_t* path, int64_t size, int64_t fragments) {
        return std::make_shared<CFragmentedFileInfo>(path, size, fragments);
    };
    SSearchResultsContainer results({file(L"\\b\\Z", 1, 3), file(L"\\B\\y", 3, 2), file(L"\\a\\z", 1, 2)});
    CHECK(Join(results.InOrder(ESearchOrder::ByName)) == L"\\B\\y \\b\\Z \\a\\z");
    CHECK(Join(results.InOrder(ESearchOrder::ByFolder)) == L"\\a\\z \\b\\Z \\B\\y");
    CHECK(Join(results.InOrder(ESearchOrder::ByFragments)) == L"\\B\\y \\a\\z \\b\\Z");
    CHECK(Join(results.InOrder(ESearchOrder::BySize)) == L"\\b\\Z \\a\\z \\B\\y");
    CHECK(results.Find(L"\\b\\Y")->GetSize() == 3);
    CHECK(results.Find(L"\\b\\x") == nullptr);
    CHECK(results.Find(L"\\c") == nullptr);
}
