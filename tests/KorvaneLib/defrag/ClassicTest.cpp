#include "KorvaneLib/status/OperationStatus.h"
#include "tests/KorvaneLib/defrag/TestDrive.h"
#include "tests/support/Test.h"

using CDefragmentation::kEveryFolderLevel;
using Rig::EFileSystem;
using Rig::EMobility;
using Rig::kHole;

namespace {

EResultDetail LastDetail(const CTestDrive& test) {
    return dynamic_cast<const OperationStatus&>(*test.reports.back()).GetDetail();
}

}  // namespace

TEST_CASE("a single file is moved whole if it can be, and in part if not") {
    const struct {
        const char* name;
        Rig::SLayout layout;
        std::string result;
    } cases[] = {
        {"a whole file stays", {100, {{L"f", {{50, 10}}}}}, "50+10"},
        {"unless it lies in the MFT zone", {100, {{L"f", {{50, 10}}}}, {0, 55}}, "60+10"},
        {"it goes back down into the room it left", {100, {{L"f", {{0, 10}, {15, 10}}}}}, "0+20"},
        {"the longest group of pieces is joined",
         {60, {{L"f", {{0, 20}, {21, 3}, {25, 3}, {29, 3}, {33, 17}}}}, {}, {{20, 1}, {24, 1}, {28, 1}, {32, 1}}},
         "0+20 50+9 33+17"},
        {"a FAT folder keeps its first piece",
         {.clusters = 100, .files = {{L"f\\", {{0, 1}, {20, 2}, {30, 2}}}}, .fileSystem = EFileSystem::Fat},
         "0+1 32+4"},
        {"and so does an exFAT one",
         {.clusters = 100, .files = {{L"f\\", {{0, 1}, {20, 2}, {30, 2}}}}, .fileSystem = EFileSystem::ExFat},
         "0+1 32+4"},
        {"holes take no room, however long",
         {20000, {{L"f", {{19000, 16}, {kHole, 9008}, {18000, 16}}}}},
         "0+16 hole+9008 16+16"},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.name});
        CTestDrive test(c.layout);
        CHECK(test.RunOn({L"D:\\f"}, 0) == S_OK);
        CHECK(test.drive.Describe(L"f") == c.result);
    }
}

TEST_CASE("a FAT or exFAT folder, whose first piece stays, is not asked to move whole") {
    for (const EFileSystem fileSystem : {EFileSystem::Fat, EFileSystem::ExFat}) {
        INFO("file system ", static_cast<int>(fileSystem));
        CTestDrive test({.clusters = 100, .files = {{L"f\\", {{0, 1}, {20, 2}, {30, 2}}}}, .fileSystem = fileSystem});
        const int64_t movesBefore = test.drive.Calls(Rig::ECall::Move);
        CHECK(test.RunOn({L"D:\\f"}, 0) == S_OK);
        CHECK(test.drive.Calls(Rig::ECall::Move) - movesBefore == static_cast<int64_t>(test.drive.Moves().size()));
    }
}

TEST_CASE("a long move goes in chunks, between which it can be stopped") {
    const Rig::SLayout layout{30000, {{L"f", {{20000, 5000}, {10000, 5000}}}}};
    SUBCASE("to its end") {
        CTestDrive test(layout);
        CHECK(test.RunOn({L"D:\\f"}, 0) == S_OK);
        CHECK(test.MovedFiles() == "f f f");
        CHECK(test.drive.Describe(L"f") == "0+10000");
    }
    SUBCASE("stopped") {
        CTestDrive test(layout);
        test.StopBefore(Rig::ECall::Move, 1);
        CHECK(test.RunOn({L"D:\\f"}, 0) == S_FALSE);
        CHECK(test.drive.Describe(L"f") == "0+4096 24096+904 10000+5000");
    }
}

TEST_CASE("a file at the very start of a volume has nowhere lower to go") {
    CTestDrive test({.clusters = 100, .files = {{L"f", {{50, 5}, {60, 5}}}}, .fileSystem = EFileSystem::Fat});
    CHECK(test.RunOn({L"D:\\f"}, 0) == S_OK);
    CHECK(test.drive.Describe(L"f") == "0+10");
}

TEST_CASE("the depth says how far below a chosen folder the run goes, and links are never followed") {
    const Rig::SLayout layout{100,
                              {{L"top\\", {{50, 1}, {52, 1}}},
                               {L"top\\a", {{54, 1}, {56, 1}}},
                               {L"top\\sub\\b", {{58, 1}, {60, 1}}},
                               {.path = L"top\\link\\", .attributes = FILE_ATTRIBUTE_REPARSE_POINT},
                               {L"top\\link\\c", {{62, 1}, {64, 1}}}}};
    for (const auto& [depth, moved] :
         {std::pair{0, "top"}, {1, "top top\\a"}, {kEveryFolderLevel, "top top\\a top\\sub\\b"}}) {
        CTestDrive test(layout);
        CHECK(test.RunOn({L"D:\\top"}, depth) == S_OK);
        CHECK(test.MovedFiles() == moved);
    }
}

TEST_CASE(
    "a chosen folder that refuses its attributes, as a locked file does, is still walked when a listing shows it") {
    const Rig::SLayout layout{100, {{L"top\\", {{50, 1}}}, {L"top\\a", {{54, 1}, {56, 1}}}}};
    for (const DWORD error : {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION}) {
        INFO("error ", error);
        CTestDrive test(layout);
        test.drive.Fail({.call = Rig::ECall::Attributes, .error = error});
        CHECK(test.RunOn({L"D:\\top"}, kEveryFolderLevel) == S_OK);
        CHECK(test.drive.Fragments(L"top\\a") == 1);
        CHECK(LastDetail(test) == EResultDetail::None);
    }
}

TEST_CASE("the last record says whether files failed") {
    const struct {
        std::vector<std::wstring> paths;
        EResultDetail detail;
    } cases[] = {
        {{L"D:\\good", L"D:\\pagefile.sys"}, EResultDetail::None},
        {{L"D:\\missing", L"D:\\whole"}, EResultDetail::NoFilesDefragmented},
        {{L"D:\\stuck", L"D:\\good"}, EResultDetail::SomeFilesNotDefragmented},
    };
    for (const auto& c : cases) {
        CTestDrive test({100,
                         {{L"good", {{50, 1}, {52, 1}}},
                          {L"whole", {{54, 2}}},
                          {L"pagefile.sys", {{58, 1}, {60, 1}}},
                          {L"stuck", {{62, 1}, {64, 1}}, EMobility::Unmovable}}});
        CHECK(test.RunOn(c.paths, 1) == S_OK);
        CHECK(LastDetail(test) == c.detail);
    }
}

TEST_CASE("an empty list of files starts no run") {
    CTestDrive test({100});
    CHECK(test.RunOn({}, 1) == S_FALSE);
    CHECK(test.reports.empty());
}

TEST_CASE("the classic run keeps to its limits unless the free-space pass follows") {
    const Rig::SLayout layout{
        1000,
        {{L"long", {{500, 50}, {600, 51}}}, {L"dense", {{700, 1}, {702, 1}}}, {L"folder\\", {{800, 40}, {850, 40}}}}};
    const struct {
        SDefragContext run;
        std::string fragmented;
    } cases[] = {
        {{.maxFileClusters = 100}, "l"},
        {{.minFragmentDensity = 2}, "lf"},
        {{.foldersOnly = true}, "ld"},
        {{.freeSpacePass = true, .maxFileClusters = 1}, ""},
    };
    for (const auto& c : cases) {
        CTestDrive test(layout);
        SDefragContext run = c.run;
        CHECK(CDefragmentation::DefragVolume(test.volume, run, test.context));
        std::string fragmented;
        for (const Rig::SFileLayout& file : layout.files)
            fragmented += test.drive.Fragments(file.path) > 1 ? Narrow(file.path.substr(0, 1)) : "";
        CHECK(fragmented == c.fragmented);
        CHECK(run.maxFileClusters == c.run.maxFileClusters);
        // The walk's end is a finish of its own, unless a free-space pass is still to come.
        CHECK(test.CountReports(EOperationType::Defrag, EOperationState::Finished) == (c.run.freeSpacePass ? 1 : 2));
    }
}

TEST_CASE("neither the classic walk nor a run on chosen folders enters a folder that the analysis left where it is") {
    const Rig::SLayout layout{
        1000,
        {{L"folder\\", {{100, 1}}}, {L"folder\\inside", {{500, 5}, {600, 5}}}, {L"outside", {{700, 5}, {800, 5}}}}};
    for (const bool chosen : {false, true}) {
        CAPTURE(chosen);
        CTestDrive test(layout);
        // As the analysis does with a folder whose chain is damaged: what it lists may lie in another file's clusters.
        test.volume->MarkDamagedFile(L"D:\\folder");
        SDefragContext run;
        if (chosen)
            CHECK(test.RunOn({L"D:\\folder", L"D:\\outside"}, kEveryFolderLevel) == S_OK);
        else
            CHECK(CDefragmentation::DefragVolume(test.volume, run, test.context));
        CHECK(test.drive.Fragments(L"folder\\inside") == 2);
        CHECK(test.drive.Fragments(L"outside") == 1);
    }
}

TEST_CASE("the classic free-space pass fills a gap with the best file, or else shifts the next one") {
    CTestDrive test(
        {.clusters = 200,
         .files = {{L"next", {{15, 8}}}, {L"low", {{40, 5}}}, {L"folder\\high", {{60, 5}}}, {L"last", {{90, 30}}}},
         .reserved = {{0, 10}}});
    CHECK(test.Run(EMethod::Classic) == S_OK);
    CHECK(test.Describe() == "next 15+8, low 23+5, folder\\high 10+5, last 28+30");
    CHECK(test.CountReports(EOperationType::FreeSpaceDefrag, EOperationState::Finished) == 1);
    CHECK(test.CountReports(EOperationType::Defrag, EOperationState::Finished) == 1);
}

TEST_CASE("Quick Defrag takes the files that pass every enabled rule, smallest first") {
    constexpr int64_t kMB = 256;
    const Rig::SLayout layout{100 * kMB,
                              {{L"three", {{60 * kMB, kMB}, {62 * kMB, kMB}, {64 * kMB, kMB}}},
                               {L"tail", {{70 * kMB, 2 * kMB}, {73 * kMB, 1}}},
                               {L"two", {{80 * kMB, kMB}, {82 * kMB, kMB}}},
                               {L"whole", {{90 * kMB, 1}}}}};
    const struct {
        SQuickDefragParameters rules;
        std::string moved;
    } cases[] = {
        {{.fragmentCount = 9, .fragmentCountEnabled = true}, "two tail three"},
        {{.fragmentSizeMB = 2, .customRules = true}, "two three"},
        {{.fragmentCount = 3, .fragmentCountEnabled = true, .customRules = true}, "three"},
        {{.minFileSizeMB = 3, .minFileSizeEnabled = true, .customRules = true}, "three"},
        {{.maxFileSizeMB = 2, .maxFileSizeEnabled = true, .customRules = true}, "two"},
        {{.maxFileSizeMB = 4096, .maxFileSizeEnabled = true, .customRules = true}, "two tail three"},
    };
    for (const auto& c : cases) {
        CTestDrive test(layout);
        test.parameters.quickDefrag = c.rules;
        CHECK(test.Run(EMethod::Quick) == S_OK);
        CHECK(test.MovedFiles() == c.moved);
    }
}
