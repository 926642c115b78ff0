#include "tests/KorvaneLib/defrag/TestDrive.h"
#include "tests/support/Test.h"

namespace {

const Rig::SLayout kLayout{.clusters = 8192,
                           .files = {{L"base", {{0, 100}}},
                                     {L"A", {{100, 10}, {200, 10}}},
                                     {L"B", {{130, 30}}},
                                     {L"C", {{300, 5}, {170, 5}}},
                                     {L"big.iso", {{400, 300}, {800, 212}}},
                                     {L"D", {{1500, 20}}}}};

}  // namespace

TEST_CASE("each method arranges the same drive in its own way") {
    const struct {
        EMethod method;
        std::string result;
        int64_t moved;
    } cases[] = {
        {EMethod::SinglePass, "base 0+100, A 100+20, B 130+30, C 120+10, big.iso 180+512, D 160+20", 552},
        {EMethod::LargeFiles, "base 0+100, A 100+20, B 130+30, C 120+10, big.iso 7680+512, D 160+20", 552},
        {EMethod::Quick, "base 0+100, A 160+20, B 130+30, C 110+10, big.iso 180+512, D 1500+20", 1054},
        {EMethod::FreeSpace, "base 0+100, A 100+10 200+10, B 130+30, C 300+5 170+5, big.iso 400+300 800+212, D 110+20",
         20},
        {EMethod::FreeSpaceSplitting,
         "base 0+100, A 100+10 200+10, B 130+30, C 300+5 170+5, big.iso 400+300 160+10 175+25 210+90 305+87, D 110+20",
         232},
        {EMethod::Classic, "base 0+100, A 110+20, B 130+30, C 100+10, big.iso 160+512, D 672+20", 1074},
    };
    for (const auto& c : cases) {
        CTestDrive test(kLayout);
        CHECK(test.Run(c.method) == S_OK);
        CHECK(test.Describe() == c.result);
        CHECK(test.drive.ClustersMoved() == c.moved);
    }
}

TEST_CASE("of the same drive a chosen file moves alone") {
    CTestDrive test(kLayout);
    CHECK(test.RunOn({L"D:\\C"}, 1) == S_OK);
    CHECK(test.MovedFiles() == "C");
    CHECK(test.drive.Describe(L"C") == "110+10");
}

TEST_CASE("the runs that need an analysis make one when asked, and otherwise leave the volume alone") {
    using namespace CDefragmentation;
    CTestDrive test(kLayout);
    test.volume->ResetAnalysis();
    CHECK(test.Run(EMethod::SinglePass) == S_OK);
    CHECK(test.Run(EMethod::FreeSpace) == S_FALSE);
    CHECK(test.reports.empty());

    test.drive.Fail({.call = Rig::ECall::ReadVolume, .times = Rig::kForever});
    CHECK_THROWS_AS(DefragVolumeSinglePass(test.volume, test.context, {}, {.analyzeFirst = true}), CAtlException);
    CHECK(test.drive.Moves().empty());
    test.drive.Fail({.times = 0});

    CHECK(DefragVolumeSinglePass(test.volume, test.context, {}, {.analyzeFirst = true}));
    CHECK(test.CountReports(EOperationType::FileList, EOperationState::Finished) == 1);
    CHECK(test.drive.ClustersMoved() == 552);
}

TEST_CASE("a mode that doesn't exist finishes without a move") {
    CTestDrive test(kLayout);
    test.parameters.mode = static_cast<EDefragMode>(-1);
    CHECK(test.Run(EMethod::SinglePass) == S_OK);
    CHECK(test.reports.size() == 2);
    CHECK(test.drive.Moves().empty());
}

TEST_CASE("a volume that cannot be opened fails the file-by-file runs with the error that stopped it") {
    for (const EMethod method : {EMethod::Classic, EMethod::ChosenFiles}) {
        const Rig::CMemoryDrive drive(L'D', kLayout);
        const auto volume = VolumeToDefragment(L'D');
        _SExecutionContext context;
        drive.Fail({.call = Rig::ECall::OpenVolume, .times = Rig::kForever, .error = ERROR_ACCESS_DENIED});
        try {
            RunMethod(method, volume, context, {});
            FAIL("the run went on");
        } catch (const CAtlException& failure) {
            CHECK(failure.Result() == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
        }
        CHECK(drive.Moves().empty());
    }
}
