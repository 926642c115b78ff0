#include <algorithm>

#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Text.h"
#include "tests/KorvaneLib/defrag/TestDrive.h"
#include "tests/support/Test.h"

TEST_CASE("a free block takes the largest fragment that fits, from above the packed data") {
    const struct {
        const char* name;
        std::vector<Rig::SFileLayout> files;
        std::string result;
    } cases[] = {
        {"of equals the lowest",
         {{L"small", {{500, 30}}}, {L"low", {{600, 40}}}, {L"high", {{700, 40}}}},
         "small 440+30, low 100+40, high 400+40"},
        {"none from below the limit", {{L"a", {{400, 20}}}, {L"b", {{420, 200}}}}, "a 400+20, b 420+200"},
        {"with the pieces that follow it in the file", {{L"a", {{500, 20}, {600, 10}}}}, "a 100+30"},
        {"but not with those that come before", {{L"a", {{600, 10}, {500, 20}}}}, "a 120+10 100+20"},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.name});
        CTestDrive test({.clusters = 1000, .files = c.files, .reserved = {{0, 100}, {140, 260}}});
        CHECK(test.Run(EMethod::FreeSpace) == S_OK);
        CHECK(test.Describe() == c.result);
    }
}

TEST_CASE("large files stay out of the free-space run only in their own mode, and unless they are let in") {
    const struct {
        EDefragMode mode;
        bool letIn;
        std::string result;
    } cases[] = {{EDefragMode::SinglePass, false, "l.iso 10+20"},
                 {EDefragMode::LargeFilesToEnd, false, "l.iso 80+20"},
                 {EDefragMode::LargeFilesToEnd, true, "l.iso 10+20"}};
    for (const auto& c : cases) {
        CTestDrive test({.clusters = 100, .files = {{L"l.iso", {{80, 20}}}}, .reserved = {{0, 10}}});
        test.parameters.mode = c.mode;
        test.parameters.moveLargeFilesInFreeSpacePass = c.letIn;
        CHECK(test.Run(EMethod::FreeSpace) == S_OK);
        CHECK(test.Describe() == c.result);
    }
}

TEST_CASE("a fragment gets a second try only when its target was taken") {
    for (const auto& [error, tries] : {std::pair{ERROR_INVALID_PARAMETER, 2}, {ERROR_ACCESS_DENIED, 1}}) {
        CTestDrive test({.clusters = 100, .files = {{L"a", {{90, 5}}}}, .reserved = {{0, 10}}});
        test.drive.Fail({.call = Rig::ECall::Move, .times = Rig::kForever, .error = static_cast<uint32_t>(error)});
        CHECK(test.Run(EMethod::FreeSpace) == S_OK);
        CHECK(test.drive.Calls(Rig::ECall::Move) == tries);
    }
}

TEST_CASE("a long free block that something else takes a part of meanwhile gets no file that no longer fits") {
    for (const EMethod method : {EMethod::FreeSpace, EMethod::Classic}) {
        INFO((method == EMethod::Classic ? "classic" : "free space"));
        // A free run this long is passed by the free-space summaries, which don't see the newcomer arrive.
        CTestDrive test({.clusters = 200'000,
                         .files = {{L"wall", {{100'000, 10}}}, {L"big", {{150'000, 30'000}}}},
                         .reserved = {{0, 10}}});
        const auto hasFreeSpacePassBegun = [&] {
            return std::ranges::any_of(test.reports, [](const StatusPtr& status) {
                return status->GetOperationType() == EOperationType::FreeSpaceDefrag;
            });
        };
        test.drive.BeforeCall([&, added = false](Rig::ECall call) mutable {
            if (call == Rig::ECall::OpenFile && !added && hasFreeSpacePassBegun()) {
                test.drive.Add({L"newcomer", {{20'000, 1}}});
                added = true;
            }
        });
        CHECK(test.Run(method) == S_OK);
        test.drive.BeforeCall({});
        CHECK(test.drive.Fragments(L"big") == 1);
    }
}

TEST_CASE(
    "a bitmap that can't be read fails the free-space run, where a failed move costs only its fragment, and an "
    "I/O error is told at the end") {
    // Five gaps, each closed by one move from above the packed data, and the free space behind them.
    const Rig::SLayout layout{.clusters = 1000,
                              .files = {{L"a", {{0, 10}}},
                                        {L"b", {{20, 10}}},
                                        {L"c", {{40, 10}}},
                                        {L"d", {{60, 10}}},
                                        {L"e", {{80, 10}}},
                                        {L"f", {{100, 10}}},
                                        {L"p", {{900, 10}}},
                                        {L"q", {{920, 10}}},
                                        {L"r", {{940, 10}}},
                                        {L"s", {{960, 10}}},
                                        {L"t", {{980, 10}}}}};
    for (const EMethod method : {EMethod::FreeSpace, EMethod::FreeSpaceSplitting}) {
        for (int nth = 1; nth <= 3; ++nth) {
            INFO("read or move ", nth);
            CTestDrive unreadable(layout);
            unreadable.drive.Fail({.call = Rig::ECall::Bitmap, .nth = nth});
            CHECK(unreadable.Run(method) == HRESULT_FROM_WIN32(ERROR_IO_DEVICE));
            CHECK(unreadable.reports.back()->GetState() == EOperationState::FailedByException);

            for (const DWORD error : {ERROR_ACCESS_DENIED, ERROR_IO_DEVICE}) {
                INFO("error ", error);
                CTestDrive unmoved(layout);
                unmoved.drive.Fail({.call = Rig::ECall::Move, .nth = nth, .error = error});
                CHECK(unmoved.Run(method) == (error == ERROR_IO_DEVICE ? HRESULT_FROM_WIN32(error) : S_OK));
                // Its gap, and the room around the fragment that stayed up there.
                CHECK(unmoved.drive.Moves().size() == 4);
                CHECK(unmoved.drive.FreeRuns().size() == 3);
            }
        }
    }
}

TEST_CASE("a free block whose chosen file can't be opened, read or moved takes the next choice, but only once") {
    using Rig::ECall;
    const struct {
        ECall call;
        int times;
        std::string result;
    } cases[] = {
        {ECall::Attributes, 1, "a 100+30, b 600+40, c 400+20"},
        {ECall::OpenFile, 1, "a 100+30, b 600+40, c 400+20"},
        {ECall::RetrievalPointers, 1, "a 100+30, b 600+40, c 400+20"},
        {ECall::Move, 1, "a 100+30, b 600+40, c 400+20"},
        // Then a's part of the block is left, in case the target is at fault.
        {ECall::Move, 2, "a 500+30, b 600+40, c 400+20"},
    };
    for (const auto& c : cases) {
        INFO("failing call ", static_cast<int>(c.call), ", times ", c.times);
        CTestDrive test({.clusters = 1000,
                         .files = {{L"a", {{500, 30}}}, {L"b", {{600, 40}}}, {L"c", {{700, 20}}}},
                         .reserved = {{0, 100}, {140, 260}}});
        test.drive.Fail({.call = c.call, .times = c.times, .error = ERROR_SHARING_VIOLATION});
        CHECK(test.Run(EMethod::FreeSpace) == S_OK);
        CHECK(test.Describe() == c.result);
    }
}

TEST_CASE("a file on FAT whose extents the analysis could not read is read again, and then moved as the rules say") {
    const struct {
        const wchar_t* name;
        std::string result;
    } cases[] = {{L"a", "a 100+30"}, {L"x.keep", "x.keep 500+30"}};
    for (const auto& c : cases) {
        for (const Rig::ECall call : {Rig::ECall::OpenFile, Rig::ECall::RetrievalPointers}) {
            INFO(Narrow(c.name), ", failing call ", static_cast<int>(call));
            CTestDrive test({.clusters = 1000,
                             .files = {{c.name, {{500, 30}}}},
                             .reserved = {{0, 100}},
                             .fileSystem = Rig::EFileSystem::Fat});
            // The root folder is read first. A drive that fails a call fails the analysis; a file in use is left out.
            test.drive.Fail({.call = call, .nth = 2, .error = ERROR_SHARING_VIOLATION});
            REQUIRE(CAnalysis::AnalyzeVolume(test.volume, EOperationType::FileList, test.context, true));
            const auto& items = test.volume->GetFileCollection().Items();
            REQUIRE(std::ranges::any_of(items, [&](const auto& item) {
                return item.name == c.name && item.size > 0 && item.fragmentCount == 0;
            }));
            CHECK(test.Run(EMethod::FreeSpace) == S_OK);
            CHECK(test.Describe() == c.result);
        }
    }
}
