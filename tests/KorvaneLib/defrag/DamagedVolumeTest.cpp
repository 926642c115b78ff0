#include <algorithm>

#include "KorvaneLib/volume/MetadataCheck.h"
#include "tests/KorvaneLib/defrag/Invariants.h"
#include "tests/support/Test.h"

namespace {

bool Overlaps(const Rig::SMove& move, const Rig::SRun& run) {
    return move.lcn < run.End() && run.lcn < move.lcn + move.clusters;
}

bool AnyMoveInto(const CTestDrive& test, const Rig::SRun& run) {
    return std::ranges::any_of(test.drive.Moves(), [&](const Rig::SMove& move) { return Overlaps(move, run); });
}

}  // namespace

TEST_CASE("clusters that the analysis saw owned are never a target, whatever the bitmap says") {
    // The bitmap shows "hidden" as free, low down where every method would like to put something.
    const Rig::SRun hidden{10, 40};
    for (const auto& [method, name] : kMethods) {
        INFO(std::string{name});
        CTestDrive test({.clusters = 400,
                         .files = {{L"base", {{0, 10}}},
                                   {L"hidden", {hidden}},
                                   {L"a", {{100, 10}, {200, 10}}},
                                   {L"b", {{300, 30}}}},
                         .shownFree = {hidden}});
        CHECK(test.Run(method) == S_OK);
        CHECK_FALSE(AnyMoveInto(test, hidden));
        CHECK(test.drive.Describe(L"hidden") == "10+40");
        if (method != EMethod::FreeSpace)
            CHECK(test.drive.Fragments(L"a") == 1);
    }
}

TEST_CASE("a volume whose bitmap shows its own metadata as free fails every method before any move") {
    const struct {
        const wchar_t* path;
        bool damaged;
    } cases[] = {{L"$MFT", true}, {L"$Bitmap", true}, {L"$LogFile", true}, {L"folder\\$MFT", false}};
    for (const auto& c : cases) {
        for (const auto& [method, name] : kMethods) {
            INFO(std::string{name}, ", ", Narrow(c.path));
            CTestDrive test({.clusters = 400,
                             .files = {{c.path, {{20, 8}}}, {L"a", {{100, 10}, {200, 10}}}},
                             .shownFree = {{24, 2}}});
            const HRESULT outcome = test.Run(method);
            if (c.damaged) {
                CHECK(outcome == kVolumeCorrupt);
                CHECK(test.drive.Calls(Rig::ECall::Move) == 0);
                CHECK(test.reports.back()->GetState() == EOperationState::FailedByException);
            } else {
                CHECK(outcome == S_OK);
                CHECK_FALSE(AnyMoveInto(test, {20, 8}));
            }
        }
    }
}

TEST_CASE("chosen files on a volume that was not analysed yet go into no cluster that another file holds") {
    // Only an analysis tells which clusters the other files hold while the bitmap shows them free.
    const Rig::SRun hidden{10, 40};
    const Rig::CMemoryDrive drive(
        L'D', {.clusters = 400,
               .files = {{L"base", {{0, 10}}}, {L"hidden", {hidden}}, {L"a", {{100, 10}, {200, 10}}}},
               .shownFree = {hidden}});
    const auto volume = VolumeToDefragment(L'D');
    REQUIRE_FALSE(volume->IsAnalyzed());
    _SExecutionContext context;
    CHECK(CDefragmentation::DefragFiles(volume, std::make_shared<std::vector<std::wstring>>(1, L"D:\\a"), 0,
                                        CDefragmentation::EWow64Redirection::Keep, context));
    CHECK(std::ranges::none_of(drive.Moves(), [&](const Rig::SMove& move) { return Overlaps(move, hidden); }));
    CHECK(drive.Describe(L"hidden") == "10+40");
    CHECK(drive.Fragments(L"a") == 1);
}
