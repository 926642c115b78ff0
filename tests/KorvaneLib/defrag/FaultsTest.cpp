#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/KorvaneLib/defrag/Invariants.h"
#include "tests/support/Test.h"

using Rig::ECall;

namespace {

// Small enough to be run once for each of its calls.
const Rig::SLayout kLayout{
    .clusters = 300,
    .files = {{L"a", {{0, 10}, {150, 10}}},
              {L"b", {{10, 8}}},
              {L"big.iso", {{30, 25}, {250, 30}}},
              {L"x.keep", {{60, 5}, {290, 2}}},
              {L"sparse", {{Rig::kHole, 16}, {200, 16}, {Rig::kHole, 32}, {70, 10}}},
              {L"folder\\c", {{292, 8}, {180, 4}}},
              {L"d", {{220, 6}}}},
    .mftZone = {100, 20},
};

// Nearly full, with a file that moves in several calls and others in its way.
const Rig::SLayout kTightLayout{
    .clusters = 12000,
    .files = {{L"a", {{0, 10}, {5000, 10}}},
              {L"huge", {{20, 3000}, {6000, 5000}}},
              {L"b", {{3020, 30}, {11500, 20}}},
              {L"c", {{3100, 1500}}},
              {L"d.iso", {{4700, 200}, {11100, 300}}},
              {L"e", {{4950, 40}, {11000, 50}}}},
};

// A file that moves whole in three calls, with room for it above, and a piece of it that moves in two.
const Rig::SLayout kChunkedLayout{
    .clusters = 24000,
    .files = {{L"base", {{0, 100}}}, {L"big", {{100, 4500}, {9200, 4500}}}, {L"small", {{4600, 10}, {13700, 10}}}},
};

Rig::SLayout NearlyFull(Rig::EFileSystem fileSystem) {
    Rig::SLayout layout = RandomLayout({.seed = 3, .clusters = 3000, .fullPercent = 95, .awkward = false});
    layout.fileSystem = fileSystem;
    return layout;
}

// Runs every method with a disturbance at its first call of that kind, then at its second, and so on to its last.
void ForEveryCall(ECall kind, const std::function<void(CTestDrive&, EMethod, int nth)>& runAndCheck,
                  const Rig::SLayout& layout = kLayout) {
    for (const auto& [method, name] : kMethods) {
        bool reached = true;
        for (int nth = 1; reached; ++nth) {
            INFO(std::string{name}, ", call ", nth);
            CTestDrive test(layout);
            const int64_t callsBefore = test.drive.Calls(kind);
            runAndCheck(test, method, nth);
            CheckInvariants(test, method);
            reached = test.drive.Calls(kind) - callsBefore >= nth;
        }
    }
}

int CountCompletions(const CTestDrive& test) {
    return test.CountReports(EOperationType::Defrag, EOperationState::Finished) +
           test.CountReports(EOperationType::QuickDefrag, EOperationState::Finished);
}

void CheckOutcomeIsReported(const CTestDrive& test, HRESULT outcome) {
    const EOperationState expected = outcome == S_OK      ? EOperationState::Finished
                                     : outcome == S_FALSE ? EOperationState::Aborted
                                                          : EOperationState::FailedByException;
    CHECK(test.reports.back()->GetState() == expected);
    CHECK(CountCompletions(test) <= (outcome == S_OK ? 1 : 0));
}

}  // namespace

TEST_CASE("whichever call fails, the run does no harm and says how it ended") {
    ForEveryCall(ECall::Any, [](CTestDrive& test, EMethod method, int nth) {
        test.drive.Fail({.nth = nth});
        CheckOutcomeIsReported(test, test.Run(method));
    });
}

TEST_CASE("a run finishes whichever of its targets something else takes first") {
    ForEveryCall(ECall::Move, [](CTestDrive& test, EMethod method, int nth) {
        test.drive.TakeTarget(nth);
        CHECK(test.Run(method) == S_OK);
    });
}

TEST_CASE("whenever Stop comes, no further move begins and the run is reported as aborted") {
    ForEveryCall(ECall::Any, [](CTestDrive& test, EMethod method, int nth) {
        int movesAfterStop = 0;
        test.drive.BeforeCall([&, calls = 0](ECall call) mutable {
            movesAfterStop += call == ECall::Move && test.context.IsStopped();
            if (++calls == nth)
                test.context.Stop();
        });
        const HRESULT outcome = test.Run(method);
        test.drive.BeforeCall({});
        CHECK(outcome == (test.context.IsStopped() ? S_FALSE : S_OK));
        CHECK(movesAfterStop == 0);
        CheckOutcomeIsReported(test, outcome);
    });
}

TEST_CASE("a run fails when the drive goes away, whenever that is, with the error that happened") {
    for (const DWORD error : {ERROR_IO_DEVICE, ERROR_NOT_READY}) {
        for (const auto& [method, name] : kMethods) {
            for (int nth = 1; nth < 60; ++nth) {
                INFO(std::string{name}, ", call ", nth, ", error ", error);
                CTestDrive test(kLayout);
                const int64_t callsBefore = test.drive.Calls(ECall::Any);
                test.drive.Fail({.nth = nth, .times = Rig::kForever, .error = error});
                const HRESULT outcome = test.Run(method);
                const bool reached = test.drive.Calls(ECall::Any) - callsBefore >= nth;
                CHECK(outcome == (reached ? HRESULT_FROM_WIN32(error) : S_OK));
                CheckOutcomeIsReported(test, outcome);
            }
        }
    }
}

TEST_CASE("a file in use is left and the run finishes, but a file that the drive fails is left and fails the run") {
    for (const ECall kind : {ECall::OpenFile, ECall::RetrievalPointers, ECall::Move}) {
        for (const DWORD error : {ERROR_SHARING_VIOLATION, ERROR_IO_DEVICE}) {
            ForEveryCall(kind, [&](CTestDrive& test, EMethod method, int nth) {
                INFO("call kind ", static_cast<int>(kind), ", error ", error);
                const int64_t callsBefore = test.drive.Calls(kind);
                test.drive.Fail({.call = kind, .nth = nth, .error = error});
                const HRESULT outcome = test.Run(method);
                const bool reached = test.drive.Calls(kind) - callsBefore >= nth;
                CHECK(outcome == (reached && error == ERROR_IO_DEVICE ? HRESULT_FROM_WIN32(error) : S_OK));
                CheckOutcomeIsReported(test, outcome);
            });
        }
    }
}

TEST_CASE("a file whose move the file system calls corrupt is tried once and left where it is") {
    // The other files stay shut, so that every move is one of the damaged file's; it has free runs of every size to
    // go to in pieces.
    const auto locked = [](const wchar_t* path, Rig::SRun run) {
        return Rig::SFileLayout{path, {run}, Rig::EMobility::Locked};
    };
    const Rig::SLayout layout{400,
                              {{L"a", {{0, 4}, {50, 4}, {90, 4}, {140, 4}, {190, 4}, {230, 4}, {270, 4}, {300, 4}}},
                               locked(L"b", {4, 20}),
                               locked(L"c", {80, 2}),
                               locked(L"d", {120, 2}),
                               locked(L"e", {170, 2}),
                               locked(L"f", {250, 2}),
                               locked(L"g", {290, 2}),
                               locked(L"h", {340, 60})}};
    for (const auto& [method, name] : kMethods) {
        INFO(std::string{name});
        CTestDrive test(layout);
        test.drive.Fail({.call = ECall::Move, .times = Rig::kForever, .error = ERROR_FILE_CORRUPT});
        const int64_t movesBefore = test.drive.Calls(ECall::Move);
        CHECK(test.Run(method) == S_OK);
        CHECK(test.drive.Calls(ECall::Move) - movesBefore == 1);
        CHECK(test.drive.RunsOf(L"a") == test.layout.files.front().runs);
    }
}

namespace {

std::set<std::wstring> FilesInPieces(const CTestDrive& test) {
    std::set<std::wstring> fragmented;
    for (const Rig::SFileLayout& file : test.layout.files) {
        if (test.drive.Fragments(file.path) > 1)
            fragmented.insert(file.path);
    }
    return fragmented;
}

}  // namespace

// On a nearly full drive the file that would not move keeps clusters that the pass meant for others.
TEST_CASE("a move that the file system refuses once leaves no other file in pieces that a run without it makes whole") {
    const struct {
        uint32_t seed;
        EMethod method;
        std::vector<int> moves;
    } cases[] = {{4, EMethod::SinglePass, {1, 11, 25, 40, 90}}, {1, EMethod::LargeFiles, {5, 60}}};
    for (const auto& c : cases) {
        Rig::SLayout layout = Rig::AgedLayout({.files = 300, .clusters = 8000, .fullPercent = 95, .seed = c.seed});
        layout.fileSystem = Rig::EFileSystem::Fat;
        CTestDrive clean(layout);
        REQUIRE(clean.Run(c.method) == S_OK);
        const std::vector<Rig::SMove> moves = clean.drive.Moves();
        const std::set<std::wstring> leftByClean = FilesInPieces(clean);
        for (const DWORD error :
             {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL, ERROR_INVALID_PARAMETER}) {
            for (const int nth : c.moves) {
                INFO("seed ", c.seed, ", move ", nth, ", error ", error);
                CTestDrive test(layout);
                test.drive.Fail({.call = ECall::Move, .nth = nth, .error = error});
                CHECK(test.Run(c.method) == S_OK);
                std::set<std::wstring> left = FilesInPieces(test);
                left.erase(moves.at(nth - 1).path);  // The run goes as the clean one up to the refused move.
                std::erase_if(left, [&](const std::wstring& path) { return leftByClean.contains(path); });
                CHECK(left.empty());
            }
        }
    }
}

TEST_CASE("a failed call leaves no file in more pieces than it had, unless the run stops and names the file") {
    const struct {
        ECall kind;
        DWORD error;
        int times;
    } cases[] = {
        {ECall::Move, ERROR_IO_DEVICE, 1},
        {ECall::Move, ERROR_ACCESS_DENIED, 1},
        {ECall::Bitmap, ERROR_NOT_READY, 1},
        {ECall::RetrievalPointers, ERROR_IO_DEVICE, 1},
        {ECall::Move, ERROR_IO_DEVICE, Rig::kForever},
    };
    const Rig::SLayout layouts[] = {kLayout, kTightLayout, kChunkedLayout, NearlyFull(Rig::EFileSystem::Ntfs),
                                    NearlyFull(Rig::EFileSystem::Fat)};
    for (const auto& c : cases) {
        for (const Rig::SLayout& layout : layouts) {
            const auto runAndCheck = [&](CTestDrive& test, EMethod method, int nth) {
                INFO("call kind ", static_cast<int>(c.kind), ", error ", c.error, ", times ", c.times, ", clusters ",
                     layout.clusters, ", FAT ", layout.fileSystem == Rig::EFileSystem::Fat);
                // Splitting fragments is one method's way, so what it may leave is told by how the files lay when
                // the call failed; after that, nothing more can move.
                const bool splits = method == EMethod::FreeSpaceSplitting;
                if (splits && c.times != Rig::kForever)
                    return;
                std::map<std::wstring, int> piecesBefore;
                for (const Rig::SFileLayout& file : test.layout.files)
                    piecesBefore[file.path] = Rig::CountFragments(file.runs);
                bool failed = false;
                test.drive.BeforeCall([&, calls = 0](ECall call) mutable {
                    if (splits && call == c.kind && ++calls == nth) {
                        failed = true;
                        for (auto& [path, pieces] : piecesBefore)
                            pieces = test.drive.Fragments(path);
                    }
                });
                test.drive.Fail({.call = c.kind, .nth = nth, .times = c.times, .error = c.error});
                const HRESULT outcome = test.Run(method);
                test.drive.BeforeCall({});
                if (splits && !failed)
                    return;
                for (const auto& [path, pieces] : piecesBefore) {
                    CAPTURE(path);
                    if (test.drive.Fragments(path) > pieces) {
                        CHECK(FAILED(outcome));
                        CHECK(test.fileLeftInPieces == L"D:\\" + path);
                    }
                }
            };
            ForEveryCall(c.kind, runAndCheck, layout);
        }
    }
}

TEST_CASE("vacated clusters that are held back for a while do no harm") {
    for (const auto look : {Rig::EHeldClusters::LookFree, Rig::EHeldClusters::LookUsed}) {
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            for (const auto& [method, name] : kMethods) {
                INFO(std::string{name}, ", seed ", seed);
                CTestDrive test(RandomLayout({.seed = seed}));
                test.drive.HoldVacated(static_cast<int>(seed), look);
                CHECK(test.Run(method) == S_OK);
                CheckInvariants(test, method);
            }
        }
    }
}

TEST_CASE("files that come, go or move after the analysis don't derail a run") {
    for (const auto& [method, name] : kMethods) {
        INFO(std::string{name});
        CTestDrive test(kLayout);
        test.drive.Delete(L"b");
        test.drive.Delete(L"a");
        test.drive.Add({L"a", {{0, 4}, {160, 12}}});
        test.drive.Add({L"new", {{20, 5}}});
        CHECK(test.Run(method) == S_OK);
        CHECK(test.drive.Describe(L"x.keep").starts_with("60+5") ==
              (method != EMethod::Classic && method != EMethod::ChosenFiles));
    }
}
