#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/KorvaneGUI/drivemap/AnalyzedDrives.h"
#include "tests/KorvaneGUI/shell/Pumping.h"

namespace {

using Flag = bool CDriveMapBlockInfo::*;

// In a map of ten blocks, each has a hundred clusters.
const Rig::SLayout kLayout{
    .clusters = 1000,
    .files = {{L"whole.txt", {{0, 101}}},
              {L"a\\split.txt", {{199, 1}, {300, 1}}},
              {L"a\\locked.dat", {{400, 10}, {500, 10}}, Rig::EMobility::Locked},
              {L"b\\locked.dat", {{600, 10}}, Rig::EMobility::Locked},
              {L"pagefile.sys", {{750, 150}}, Rig::EMobility::Locked}},
    .mftZone = {999, 1},
};

FragmentedFiles Rows(const std::vector<std::wstring>& paths) {
    FragmentedFiles rows;
    for (const std::wstring& path : paths)
        rows.push_back(std::make_shared<CFragmentedFileInfo>(path, 0, 0));
    return rows;
}

// Holds the volume's files locked, on a thread of its own since the lock is recursive.
class CPausedSearch {
public:
    explicit CPausedSearch(const CVolume& volume)
        : thread_([this, &volume] {
              const std::lock_guard lock{volume.GetFileCollection()};
              locked_.Set();
              resumed_.Wait();
          }) {
        locked_.Wait();
    }
    ~CPausedSearch() { Resume(); }

    void Resume() const { resumed_.Set(); }

private:
    const CEvent locked_{EReset::Manual}, resumed_{EReset::Manual};
    const CThread thread_;
};

struct SMappedDrives : CAnalyzedDrives {
    SMappedDrives() : CAnalyzedDrives({kLayout, {.clusters = 4, .files = {{L"pagefile.sys", {{3, 1}}}}}}) {
        map.SetBlockCount(10);
    }

    std::string Marks(Flag flag) const {
        std::string marks;
        if (const SharedMapBlocks blocks = map.GetBlocks()) {
            for (const CDriveMapBlockInfo& block : *blocks)
                marks += block.*flag ? 'x' : '.';
        }
        return marks;
    }

    void Expect(Flag flag, const std::string& marks) {
        INFO("waiting for ", marks, ", but the map has ", Marks(flag));
        PumpUntil([&] { return Marks(flag) == marks; });
    }

    // Whatever was asked of the map before has been computed.
    void WaitForComputation() {
        const auto computed = std::make_shared<bool>(false);
        map.WhenComputed([this, computed] { navigator->GetDispatcher()([computed] { *computed = true; }); });
        PumpUntil([&] { return *computed; });
    }

    CDriveMap& map = navigator->GetDriveMap();
    CVolume& volume = *navigator->GetCurrentVolume();
};

}  // namespace

TEST_CASE_FIXTURE(SMappedDrives, "the page file and the MFT zone are marked, also with fewer clusters than cells") {
    Expect(&CDriveMapBlockInfo::pageFile, ".......xx.");
    Expect(&CDriveMapBlockInfo::mftZone, ".........x");

    navigator->SelectVolume(L'E');
    Expect(&CDriveMapBlockInfo::pageFile, "...x");
    Expect(&CDriveMapBlockInfo::mftZone, "....");
}

TEST_CASE_FIXTURE(SMappedDrives, "highlighted files are found whether or not they open, but only on their own drive") {
    CDriveMapSelectionHandler& selection = map.GetSelectionHandler();
    selection.HighlightFileListFiles(
        Rows({L"D:\\a\\split.txt", L"D:\\b\\locked.dat", L"D:\\gone.txt", L"E:\\pagefile.sys"}));
    selection.HighlightSearchResults(Rows({L"D:\\whole.txt", L"D:\\a\\locked.dat", L"D:\\b\\locked.dat"}));
    Expect(&CDriveMapBlockInfo::highlight2, "xx..xxx...");
    Expect(&CDriveMapBlockInfo::highlight1, ".x.x..x...");
    Expect(&CDriveMapBlockInfo::fragmented, ".x.xxx....");

    selection.HighlightFileListFiles({});
    Expect(&CDriveMapBlockInfo::highlight1, "..........");
    Expect(&CDriveMapBlockInfo::fragmented, "....xx....");
}

TEST_CASE_FIXTURE(SMappedDrives, "a move shows until it has ended, without the volume being read again") {
    Expect(&CDriveMapBlockInfo::pageFile, ".......xx.");
    const int64_t bitmapReads = FirstDrive().Calls(Rig::ECall::Bitmap);

    volume.MoveStartedSignal({.id = 1, .sources = {{199, 1}, {300, 1}}, .targetLcn = 699, .clusters = 2});
    Expect(&CDriveMapBlockInfo::beingRead, ".x.x......");
    Expect(&CDriveMapBlockInfo::beingWritten, "......xx..");
    volume.MoveFinishedSignal(1);
    Expect(&CDriveMapBlockInfo::beingRead, "..........");
    Expect(&CDriveMapBlockInfo::beingWritten, "..........");

    Expect(&CDriveMapBlockInfo::pageFile, ".......xx.");
    CHECK(FirstDrive().Calls(Rig::ECall::Bitmap) == bitmapReads);
}

TEST_CASE_FIXTURE(SMappedDrives, "a move that ends before the worker gets to it is shown once, and then goes") {
    std::atomic<bool> shown = false;
    CConnections connections;
    connections += map.BlocksUpdatedSignal.Connect(
        [&](wchar_t) { shown = shown || Marks(&CDriveMapBlockInfo::beingWritten) == ".........x"; });
    {
        const std::lock_guard holdUpWorker{volume.GetFileCollection()};
        map.GetSelectionHandler().HighlightFileListFiles(Rows({L"D:\\gone.txt"}));
        volume.MoveStartedSignal({.id = 1, .sources = {{0, 1}}, .targetLcn = 990, .clusters = 50});
        volume.MoveFinishedSignal(1);
    }
    PumpUntil([&] { return shown.load(); });
    Expect(&CDriveMapBlockInfo::beingWritten, "..........");
    map.Shutdown();
}

TEST_CASE_FIXTURE(SMappedDrives, "a run that sits out a pause in the middle of a move shows it only once it goes on") {
    const auto report = [&](EOperationState state) {
        volume.PublishStatus(std::make_shared<OperationStatus>(EOperationType::Defrag, state));
    };
    volume.MoveStartedSignal({.id = 1, .sources = {{199, 1}, {300, 1}}, .targetLcn = 699, .clusters = 2});
    Expect(&CDriveMapBlockInfo::beingRead, ".x.x......");
    report(EOperationState::Paused);
    CHECK(Marks(&CDriveMapBlockInfo::beingRead) == "..........");
    CHECK(Marks(&CDriveMapBlockInfo::beingWritten) == "..........");

    // A drive chosen again while the run sits still shows no move either.
    navigator->SelectVolume(L'E');
    navigator->SelectVolume(L'D');
    volume.MoveStartedSignal({.id = 2, .sources = {{0, 1}}, .targetLcn = 900, .clusters = 1});
    WaitForComputation();
    CHECK(Marks(&CDriveMapBlockInfo::beingRead) == "..........");

    report(EOperationState::Resumed);
    Expect(&CDriveMapBlockInfo::beingRead, "x.........");
    Expect(&CDriveMapBlockInfo::beingWritten, ".........x");
}

TEST_CASE_FIXTURE(SMappedDrives,
                  "a run that has ended leaves no move shown, and the map says when it is computed afresh") {
    volume.MoveStartedSignal({.id = 1, .sources = {{199, 1}, {300, 1}}, .targetLcn = 699, .clusters = 2});
    Expect(&CDriveMapBlockInfo::beingWritten, "......xx..");
    {
        // The worker can't compute while it waits for the files, and the marks go all the same.
        const std::lock_guard holdUpWorker{volume.GetFileCollection()};
        map.ForgetMoves();
        CHECK(Marks(&CDriveMapBlockInfo::beingRead) == "..........");
        CHECK(Marks(&CDriveMapBlockInfo::beingWritten) == "..........");
    }
    WaitForComputation();
    CHECK(Marks(&CDriveMapBlockInfo::beingWritten) == "..........");
    CHECK(Marks(&CDriveMapBlockInfo::pageFile) == ".......xx.");
}

TEST_CASE_FIXTURE(SMappedDrives, "a move that the last drive reports as the user goes on to another is not shown") {
    navigator->SelectVolume(L'E');
    Expect(&CDriveMapBlockInfo::pageFile, "...x");
    // Reported while D: was still the current drive, and heard only after the change.
    map.OnFragmentsChanged(L'D', {.id = 1, .sources = {{0, 1}}, .targetLcn = 2, .clusters = 1});

    CVolume& current = *navigator->GetCurrentVolume();
    current.MoveStartedSignal({.id = 2, .sources = {{1, 1}}, .targetLcn = 2, .clusters = 1});
    Expect(&CDriveMapBlockInfo::beingRead, ".x..");
    current.MoveFinishedSignal(2);
    Expect(&CDriveMapBlockInfo::beingRead, "....");
    Expect(&CDriveMapBlockInfo::beingWritten, "....");
}

TEST_CASE_FIXTURE(SMappedDrives, "while a paused search holds the files, the last map is shown at any size") {
    volume.MoveStartedSignal({.id = 1, .sources = {{0, 1}}});
    Expect(&CDriveMapBlockInfo::beingRead, "x.........");
    navigator->SelectVolume(L'E');
    Expect(&CDriveMapBlockInfo::pageFile, "...x");

    const CPausedSearch search{volume};
    map.GetSelectionHandler().HighlightFileListFiles(Rows({L"D:\\gone.txt"}));
    navigator->SelectVolume(L'D');
    CHECK(Marks(&CDriveMapBlockInfo::pageFile) == ".......xx.");
    CHECK(Marks(&CDriveMapBlockInfo::beingRead) == "..........");
    map.SetBlockCount(20);
    CHECK(Marks(&CDriveMapBlockInfo::pageFile) == "..............xxxx..");

    search.Resume();
    Expect(&CDriveMapBlockInfo::pageFile, "...............xxx..");
}

TEST_CASE_FIXTURE(SMappedDrives, "a paused search doesn't keep the map of another drive from being computed") {
    Expect(&CDriveMapBlockInfo::pageFile, ".......xx.");
    const CPausedSearch search{volume};
    map.Update();
    // Nothing tells when the worker has begun to wait. Being early only makes the test easier to pass.
    ::Sleep(100);
    navigator->SelectVolume(L'E');
    Expect(&CDriveMapBlockInfo::pageFile, "...x");
}

TEST_CASE_FIXTURE(SMappedDrives, "a drive that has gone leaves no map for the next one of its letter") {
    Expect(&CDriveMapBlockInfo::pageFile, ".......xx.");
    map.OnVolumeRemoved(L'D');
    CHECK(!map.GetBlocks());
    map.SetVolume(L'D', std::make_shared<CVolume>(SVolumeProperties{L'D'}));
    CHECK(!map.GetBlocks());
}

TEST_CASE_FIXTURE(SMappedDrives, "the end of a long task ends the pause between two computations of the map") {
    // A pause that no test outlasts: only lifting the throttle can end it.
    CDriveMap throttled{INFINITE};
    throttled.SetVolume(L'D', navigator->GetCurrentVolume());
    throttled.SetBlockCount(10);
    const auto computed = [&](std::function<void()> meanwhile) {
        const auto done = std::make_shared<std::atomic<bool>>(false);
        throttled.WhenComputed([done, meanwhile] {
            meanwhile();
            *done = true;
        });
        PumpUntil([&] { return done->load(); });
    };
    // The task begins while the map is computed, so that this very computation ends in the pause: one that began
    // earlier could have ended before it, and one that ended in it would never show its waiter.
    computed([&throttled] { throttled.SetThrottle(true); });
    throttled.SetThrottle(false);
    computed([] {});
}
