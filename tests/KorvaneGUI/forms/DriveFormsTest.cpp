#include <algorithm>
#include <memory>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/drive/buttons/OperationButtonStates.h"
#include "KorvaneGUI/shell/drive/list/DriveListTexts.h"
#include "KorvaneGUI/shell/drive/page/BusyAnimation.h"
#include "KorvaneGUI/shell/drive/page/DrivePageLayout.h"
#include "KorvaneGUI/shell/drive/page/StatusLayout.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "tests/support/Test.h"

namespace {

constexpr SDialogUnits kUnits{8, 16};

// Every text of the status panel, in the order of its layout.
std::wstring PanelText(const SOperationSummary& summary) {
    const MemoryDCHandle dc{::CreateCompatibleDC(nullptr)};
    std::wstring all;
    for (const auto& piece : LayOutStatus(summary, dc.Get(), 400, std::nullopt).texts)
        all += piece.text + L'|';
    return all;
}

template <typename... Args>
StatusPtr Status(Args... args) {
    return std::make_shared<OperationStatus>(args...);
}

}  // namespace

TEST_CASE("the status group gives way to the properties down to its least width, and then they do") {
    const struct {
        int page, status, properties, chart;
    } cases[] = {{1200, 500, 400, 340}, {776, 340, 400, 340}, {536, 300, 200, 192}, {320, 300, 0, 0}};
    for (const auto& c : cases) {
        CAPTURE(c.page);
        const SDrivePageLayout layout = LayOutDrivePage({c.page, 400}, 6, 100, kUnits);
        CHECK(layout.statusGroup.Width() == c.status);
        CHECK(layout.propertiesGroup.Width() == c.properties);
        CHECK(layout.propertiesGroup.left == 24 + c.status);
        CHECK(std::max(layout.chart.Width(), 0) == c.chart);
    }
}

TEST_CASE("the groups grow with the status text, but not beyond the page") {
    const struct {
        int page, text, height;
    } cases[] = {{400, 100, 280}, {400, 300, 320}, {400, 500, 376}, {200, 100, 176}};
    for (const auto& c : cases)
        CHECK(LayOutDrivePage({776, c.page}, 6, c.text, kUnits).propertiesGroup.Height() == c.height);
}

TEST_CASE("the pie shrinks with the chart and goes when there is no room") {
    const struct {
        CSize chart;
        std::optional<CRect> pie;
    } cases[] = {
        {{340, 240}, CRect(70, 0, 270, 120)}, {{340, 122}, CRect(70, 0, 270, 30)}, {{340, 121}, std::nullopt},
        {{100, 240}, CRect(0, 0, 100, 60)},   {{100, 132}, CRect(0, 0, 100, 30)},  {{89, 240}, std::nullopt},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        CHECK(PlacePie(c.chart, 80, kUnits) == c.pie);
    }
}

TEST_CASE("a run offers only pause and stop, and neither once it is pausing or stopping") {
    using enum EOperationPhase;
    using enum EDefragButtonMode;
    const struct {
        EOperationPhase phase;
        EDefragButtonMode mode;
        bool singleSelection;
        SOperationButtonStates enabled;
    } cases[] = {
        {Idle, Drive, true, {.analyze = true, .defragment = true}},
        {Idle, CheckedFiles, false, {.defragment = true}},
        {Idle, Nothing, true, {.analyze = true}},
        {Running, Drive, true, {.pause = true, .stop = true}},
        {Pausing, Drive, true, {.stop = true}},
        {Paused, HighlightedFiles, false, {.pause = true, .stop = true}},
        {Stopping, Drive, true, {}},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        CHECK(GetOperationButtonStates(c.phase, c.mode, c.singleSelection) == c.enabled);
    }
}

TEST_CASE("drives without a size, without free space or without a file system still read sensibly") {
    CHECK(GetUsedAngle(0, 0) == 0);
    CHECK(GetUsedAngle(400, 300) == 90);
    CHECK(GetUsedAngle(400, 0) == 359.5);
    CHECK(GetSpaceText(IDS_USED_SPACE_FORMAT, 0, 0) == L"0.0 GB (0%)");
    CHECK(GetSpaceText(IDS_FREE_SPACE_FORMAT, 3LL << 29, 6LL << 30) == L"1.5 GB (25%)");
    CHECK(GetFileSystemText({}) == L"Unknown");
    CHECK(GetFileSystemText(L"-") == L"Unknown");
}

TEST_CASE("the status panel keeps the analysis results beside the live totals until the next analysis") {
    const std::wstring results =
        L"Analysis results:|Fragmented Files (2.0 KB)|3|Total Fragments|1,200|Fragmentation|50%|";
    SOperationSummary summary{.drive = {.size = 5096, .freeBytes = 1000}};

    summary.Follow(Status(EOperationType::FileList, EOperationState::Started));
    summary.current = {3, 1200, 2048};
    CHECK(summary.busy);
    CHECK(PanelText(summary) == L"Building File List Started|");

    summary.Follow(Status(EOperationType::FileList, EOperationState::Finished));
    CHECK(PanelText(summary) == L"Building File List Complete|" + results);

    // A sparse file can be larger than all that the drive holds.
    summary.current = {1, 2, 40960};
    const std::wstring current = L"Current state:|Fragmented Files (40.0 KB)|1|Total Fragments|2|Fragmentation|100%|";
    summary.Follow(Status(EOperationType::Defrag, 0.25, L"D:\\a.txt"));
    CHECK(PanelText(summary) == L"Defragmenting (25%)|" + results + current + L"D:\\a.txt|");

    summary.Follow(Status(EOperationType::Defrag, EOperationState::Paused));
    CHECK(!summary.busy);
    CHECK(PanelText(summary) == L"Defrag Paused|" + results + current);

    summary.Follow(Status(EOperationType::Analysis, EOperationState::Started));
    CHECK(PanelText(summary) == L"Analysis Started|");
}

TEST_CASE("only the panel's own timer moves the busy animation, and only while it is busy") {
    const struct {
        int frame, frames;
        UINT_PTR timer;
        bool busy;
        int next;
    } cases[] = {
        {3, 8, kBusyAnimationTimer, true, 4},  {7, 8, kBusyAnimationTimer, true, 0}, {3, 8, 2, true, 3},
        {3, 8, kBusyAnimationTimer, false, 3}, {0, 0, kBusyAnimationTimer, true, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        CHECK(FrameAfterTick(c.frame, c.frames, c.timer, c.busy) == c.next);
    }
    int frame = 0;
    for (int tick = 0; tick < 10; ++tick)
        frame = FrameAfterTick(frame, 8, kBusyAnimationTimer, true);
    CHECK(frame == 2);
}
