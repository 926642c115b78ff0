#include "KorvaneLib/analysis/Analysis.h"

#include <algorithm>
#include <map>
#include <vector>

#include "KorvaneLib/analysis/FileQueries.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "WinKit/Thread.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/rig/StandIn.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

using enum EOperationState;
using States = std::vector<EOperationState>;

constexpr Rig::EFileSystem kFileSystems[] = {Rig::EFileSystem::Ntfs, Rig::EFileSystem::Fat};

class CAnalyzedDrive {
public:
    explicit CAnalyzedDrive(const Rig::SLayout& layout) : drive(L'D', layout) {
        volume->StatusChangedSignal.Connect([this](const StatusPtr& status) {
            if (states.empty() || states.back() != status->GetState())
                states.push_back(status->GetState());
        });
    }

    bool Analyze(bool listFolderEntries = false) {
        states.clear();
        return CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, context, listFolderEntries);
    }

    // Runs the action on the analysis' thread, once, when it reports that it is half done.
    void HalfWay(std::function<void()> action) {
        volume->StatusChangedSignal.Connect([action](const StatusPtr& status) mutable {
            if (action && status->GetProgress() > 0.5)
                std::exchange(action, nullptr)();
        });
    }

    std::wstring Rows() const {
        std::wstring rows;
        for (const auto& row : volume->GetFragmentedFiles())
            rows += Format(L"%s %I64d;", row->GetPath(), row->GetFragments());
        return rows;
    }

    // Whether the collection has every file of the layout where the drive has it.
    bool Knows(const Rig::SLayout& layout) const {
        std::map<std::wstring, Rig::Runs> known;
        for (const FileCollection::Fragment& fragment : volume->GetFileCollection().ByOwner())
            known[fragment.owner->GetFullPath()].push_back({fragment.lcn, fragment.count});
        return std::ranges::all_of(layout.files, [&](const Rig::SFileLayout& file) {
            return known[L'\\' + file.path] == drive.RunsOf(file.path);
        });
    }

    const Rig::CMemoryDrive drive;
    const std::shared_ptr<CVolume> volume = MakeVolume(L'D');
    _SExecutionContext context;
    States states;
};

Rig::SLayout Aged(Rig::EFileSystem fileSystem, int files) {
    Rig::SLayout layout = Rig::AgedLayout({.files = files, .clusters = 64 * files});
    layout.fileSystem = fileSystem;
    return layout;
}

}  // namespace

TEST_CASE("an analysis finds every file, on NTFS across several batches of records") {
    for (const Rig::SLayout& layout :
         {Aged(Rig::EFileSystem::Ntfs, 17'000), Aged(Rig::EFileSystem::Fat, 300), Aged(Rig::EFileSystem::ExFat, 300)}) {
        CAnalyzedDrive d(layout);
        CHECK(d.Analyze());
        CHECK(d.states == States{Started, Running, Finished});
        CHECK(d.volume->IsAnalyzed());
        CHECK(d.Knows(layout));
        CHECK(d.volume->GetFragmentationStats().files ==
              std::ranges::count_if(layout.files, [](const auto& file) { return Rig::CountFragments(file.runs) > 1; }));
    }
}

TEST_CASE("fragmented folders are listed only on request, and a new analysis starts afresh") {
    for (const Rig::EFileSystem fileSystem : kFileSystems) {
        CAnalyzedDrive d(
            {.files = {{L"dir\\", {{10, 1}, {20, 1}}}, {L"dir\\a", {{30, 1}, {50, 1}, {40, 1}}}, {L"b", {{60, 2}}}},
             .fileSystem = fileSystem});
        d.Analyze(true);
        CHECK(d.Rows() == L"D:\\dir 2;D:\\dir\\a 3;");
        CHECK(d.volume->GetFragmentedFiles().front()->IsFolderEntry());
        d.Analyze(false);
        CHECK(d.Rows() == L"D:\\dir\\a 3;");
        CHECK(d.volume->GetFileCollection().Items().size() == 4);
    }
}

TEST_CASE("the file system is asked about what the MFT doesn't describe, the root included") {
    Rig::Runs ofRoot, ofFile;
    for (int i = 0; i < 400; ++i) {
        ofRoot.push_back({4 * i, 1});
        ofFile.push_back({4 * i + 2, 1});
    }
    CAnalyzedDrive d({.files = {{L"\\", ofRoot}, {L"a", ofFile}}});
    CHECK(d.Analyze(true));
    CHECK(d.Rows() == L"D:\\a 400;");
    CHECK(d.volume->GetFragmentationStats().bytes == 400 * 4096);
    CHECK(d.volume->GetFileCollection().Items().front().fragmentCount == 400);
}

TEST_CASE("the paging file, which doesn't open, is where the latest analysis found it") {
    CAnalyzedDrive d({});
    for (const Rig::Runs& runs : {Rig::Runs{{10, 5}}, Rig::Runs{{10, 5}, {90, 5}}}) {
        d.drive.Add({L"PageFile.sys", runs, Rig::EMobility::Locked});
        d.Analyze();
        ExtentList extents;
        CHECK(GetFileLocationByPath(L"D:\\pagefile.SYS", extents, *d.volume) == S_OK);
        CHECK(Describe(extents) == Rig::Describe(runs));
        d.drive.Delete(L"PageFile.sys");
    }
}

TEST_CASE("a FAT file that doesn't open is still listed, with the size in its directory entry") {
    CAnalyzedDrive d(
        {.files = {{L"locked", {{10, 1}}, Rig::EMobility::Locked, 123}}, .fileSystem = Rig::EFileSystem::Fat});
    CHECK(d.Analyze());
    CHECK(d.volume->GetFileCollection().Items().back().size == 123);
    CHECK(d.volume->GetFileCollection().ByLcn().empty());
}

TEST_CASE("a paused analysis waits, shows what it has found, and goes on to the same result") {
    for (const Rig::EFileSystem fileSystem : kFileSystems) {
        const Rig::SLayout layout = Aged(fileSystem, 200);
        CAnalyzedDrive d(layout);
        const CEvent paused(EReset::Manual);
        d.HalfWay([&] { d.context.Pause(); });
        d.volume->StatusChangedSignal.Connect([&](const StatusPtr& status) {
            if (status->GetState() == Paused)
                paused.Set();
        });
        const CThread worker([&] { d.Analyze(); });
        CHECK(paused.Wait(60'000));

        std::vector<CDriveMapBlockInfo> blocks(500);
        d.volume->UpdateDriveMap(blocks);
        CHECK(std::ranges::any_of(blocks, &CDriveMapBlockInfo::fragmentedDensity));
        CHECK_FALSE(d.volume->IsAnalyzed());

        d.context.Resume();
        worker.Join();
        CHECK(d.states == States{Started, Running, Paused, Resumed, Running, Finished});
        CHECK(d.Knows(layout));
    }
}

TEST_CASE("a stopped analysis reports that once and leaves the volume unanalysed") {
    for (const Rig::EFileSystem fileSystem : kFileSystems) {
        CAnalyzedDrive d(Aged(fileSystem, 200));
        d.Analyze();
        d.HalfWay([&] { d.context.Stop(); });
        CHECK_FALSE(d.Analyze());
        CHECK(d.states == States{Started, Running, Aborted});
        CHECK_FALSE(d.volume->IsAnalyzed());
    }
}

TEST_CASE("whichever call fails, an NTFS analysis is either complete or says that it failed") {
    const Rig::SLayout layout = Aged(Rig::EFileSystem::Ntfs, 20);
    std::map<EOperationState, int> endings;
    for (int nth = 1;; ++nth) {
        CAPTURE(nth);
        CAnalyzedDrive d(layout);
        d.drive.Fail({.nth = nth});
        try {
            const bool analyzed = d.Analyze();
            CHECK(d.states.back() == (analyzed ? Finished : Failed));
            CHECK(analyzed == d.Knows(layout));
        } catch (const CAtlException&) {
            CHECK(d.states.back() == FailedByException);
        }
        CHECK(d.volume->IsAnalyzed() == (d.states.back() == Finished));
        ++endings[d.states.back()];
        if (d.drive.Calls(Rig::ECall::Any) < nth)
            break;
    }
    CHECK(endings[Failed] == 0);  // a read of the MFT that fails once is made again
    CHECK(endings[FailedByException] > 0);
}

TEST_CASE("whichever call fails, a FAT or exFAT analysis is either complete or fails with the drive's error") {
    for (const Rig::EFileSystem fileSystem : {Rig::EFileSystem::Fat, Rig::EFileSystem::ExFat}) {
        const Rig::SLayout layout = Aged(fileSystem, 20);
        for (int nth = 1;; ++nth) {
            CAPTURE(static_cast<int>(fileSystem));
            CAPTURE(nth);
            CAnalyzedDrive d(layout);
            d.drive.Fail({.nth = nth, .error = ERROR_NOT_READY});
            HRESULT outcome = S_OK;
            try {
                CHECK(d.Analyze());
                CHECK(d.Knows(layout));
            } catch (const CAtlException& failure) {
                outcome = failure.Result();
            }
            CHECK((outcome == S_OK || outcome == HRESULT_FROM_WIN32(ERROR_NOT_READY)));
            CHECK(d.volume->IsAnalyzed() == SUCCEEDED(outcome));
            if (d.drive.Calls(Rig::ECall::Any) < nth)
                break;
        }
    }
}

TEST_CASE("a read of the MFT that fails once is made again, and one that keeps failing fails with its error") {
    const Rig::SLayout layout = Aged(Rig::EFileSystem::Ntfs, 20);
    const int reads = [&] {
        CAnalyzedDrive d(layout);
        d.Analyze();
        return static_cast<int>(d.drive.Calls(Rig::ECall::ReadVolume));
    }();
    CHECK(reads == 3);  // the boot sector, the MFT's own record, and the one batch
    for (const DWORD error : {ERROR_IO_DEVICE, ERROR_CRC}) {
        for (const int times : {1, 2, Rig::kForever}) {
            for (int nth = 1; nth <= reads; ++nth) {
                CAPTURE(error);
                CAPTURE(times);
                CAPTURE(nth);
                CAnalyzedDrive d(layout);
                d.drive.Fail({.call = Rig::ECall::ReadVolume, .nth = nth, .times = times, .error = error});
                HRESULT outcome = S_OK;
                try {
                    CHECK(d.Analyze());
                } catch (const CAtlException& failure) {
                    outcome = failure.Result();
                }
                CHECK(outcome == (times == Rig::kForever ? HRESULT_FROM_WIN32(error) : S_OK));
                CHECK(d.states.back() == (SUCCEEDED(outcome) ? Finished : FailedByException));
                CHECK(d.volume->IsAnalyzed() == SUCCEEDED(outcome));
                CHECK(d.Knows(layout) == SUCCEEDED(outcome));
            }
        }
    }
}

TEST_CASE("a raw read of a FAT or exFAT volume that fails once is made again, and one that keeps failing fails") {
    for (const Rig::EFileSystem fileSystem : {Rig::EFileSystem::Fat, Rig::EFileSystem::ExFat}) {
        const Rig::SLayout layout = Aged(fileSystem, 20);
        const int reads = [&] {
            CAnalyzedDrive d(layout);
            REQUIRE(d.Analyze());
            return static_cast<int>(d.drive.Calls(Rig::ECall::ReadVolume));
        }();
        CHECK(reads >= (fileSystem == Rig::EFileSystem::Fat ? 2 : 5));  // exFAT's bitmap and folders are read too
        for (const int times : {1, 2, Rig::kForever}) {
            for (int nth = 1; nth <= reads; ++nth) {
                const DWORD error = nth % 2 ? ERROR_CRC : ERROR_IO_DEVICE;
                CAPTURE(static_cast<int>(fileSystem));
                CAPTURE(times);
                CAPTURE(nth);
                CAnalyzedDrive d(layout);
                d.drive.Fail({.call = Rig::ECall::ReadVolume, .nth = nth, .times = times, .error = error});
                HRESULT outcome = S_OK;
                try {
                    CHECK(d.Analyze());
                } catch (const CAtlException& failure) {
                    outcome = failure.Result();
                }
                CHECK(outcome == (times == Rig::kForever ? HRESULT_FROM_WIN32(error) : S_OK));
                CHECK(d.volume->IsAnalyzed() == SUCCEEDED(outcome));
                CHECK(d.Knows(layout) == SUCCEEDED(outcome));
            }
        }
    }
}

TEST_CASE("a volume query that fails either costs the analysis nothing or fails it with the drive's own error") {
    for (const Rig::EFileSystem fileSystem : {Rig::EFileSystem::Fat, Rig::EFileSystem::Ntfs}) {
        const Rig::SLayout layout = Aged(fileSystem, 20);
        for (int nth = 1;; ++nth) {
            CAPTURE(static_cast<int>(fileSystem));
            CAPTURE(nth);
            CAnalyzedDrive d(layout);
            d.drive.Fail({.call = Rig::ECall::Info, .nth = nth, .error = ERROR_IO_DEVICE});
            HRESULT outcome = S_OK;
            bool analyzed = false;
            try {
                analyzed = d.Analyze();
            } catch (const CAtlException& failure) {
                outcome = failure.Result();
            }
            if (analyzed)
                CHECK(d.Knows(layout));
            else
                CHECK(outcome == HRESULT_FROM_WIN32(ERROR_IO_DEVICE));
            if (d.drive.Calls(Rig::ECall::Info) < nth)
                break;
        }
    }
}

TEST_CASE("a FAT analysis passes over a file in use, but fails when the drive fails a call on a file") {
    const Rig::SLayout layout = Aged(Rig::EFileSystem::Fat, 20);
    for (const Rig::ECall kind : {Rig::ECall::OpenFile, Rig::ECall::RetrievalPointers}) {
        for (const DWORD error : {ERROR_SHARING_VIOLATION, ERROR_IO_DEVICE}) {
            for (int nth = 1;; ++nth) {
                CAPTURE(static_cast<int>(kind));
                CAPTURE(error);
                CAPTURE(nth);
                CAnalyzedDrive d(layout);
                d.drive.Fail({.call = kind, .nth = nth, .error = error});
                HRESULT outcome = S_OK;
                try {
                    d.Analyze();
                } catch (const CAtlException& failure) {
                    outcome = failure.Result();
                }
                const bool reached = d.drive.Calls(kind) >= nth;
                // The first call is the root folder's, without which there is nothing to analyse.
                const bool fails = reached && (error == ERROR_IO_DEVICE || nth == 1);
                CHECK(outcome == (fails ? HRESULT_FROM_WIN32(error) : S_OK));
                CHECK(d.volume->IsAnalyzed() == SUCCEEDED(outcome));
                CHECK(std::ranges::count(d.states, Finished) == (SUCCEEDED(outcome) ? 1 : 0));
                if (!reached)
                    break;
            }
        }
    }
}

TEST_CASE("a FAT drive that is pulled out half way is not reported as analysed, and its error is told") {
    CAnalyzedDrive d(Aged(Rig::EFileSystem::Fat, 200));
    d.HalfWay([&] { d.drive.Unplug(); });
    HRESULT outcome = S_OK;
    try {
        d.Analyze();
    } catch (const CAtlException& failure) {
        outcome = failure.Result();
    }
    CHECK(outcome == HRESULT_FROM_WIN32(ERROR_NOT_READY));
    CHECK_FALSE(d.volume->IsAnalyzed());
    CHECK(std::ranges::count(d.states, Finished) == 0);
}

TEST_CASE("a file system that always asks for a larger buffer to list a file's streams is given up on") {
    constexpr int kRefusals = 1000;
    const Rig::CMemoryDrive drive(L'D', {.files = {{L"a.txt", {{100, 10}}}}});
    Rig::SetSwitch(L"stream-list-refusals", std::to_wstring(kRefusals));
    CHECK(CAnalysis::GetFileStreamsFromFileSystem(L"D:\\a.txt").empty());
    Rig::SetSwitch(L"stream-list-refusals", std::wstring());
    const auto asked = std::ranges::count(Rig::RecordedCalls(), std::wstring(L"stream list refused"));
    CHECK(asked > 1);
    CHECK(asked < kRefusals);
}
