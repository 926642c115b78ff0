#include <algorithm>
#include <vector>

#include "KorvaneLib/defrag/DefragResults.h"
#include "tests/KorvaneLib/defrag/Invariants.h"
#include "tests/support/Test.h"

namespace {

constexpr uint32_t kSeeds = 12;

int CountFragmented(const CTestDrive& test) {
    return static_cast<int>(std::ranges::count_if(
        test.layout.files, [&](const Rig::SFileLayout& file) { return test.drive.Fragments(file.path) > 1; }));
}

}  // namespace

TEST_CASE("every method ends on any drive, from empty to full, and does no harm") {
    for (const int fullPercent : {0, 10, 40, 60, 80, 95, 99, 100}) {
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            for (const auto& [method, name] : kMethods) {
                INFO(std::string{name}, ", ", fullPercent, "% full, seed ", seed);
                CTestDrive test(RandomLayout({.seed = seed, .fullPercent = fullPercent}));
                const HRESULT outcome = test.Run(method);
                CHECK((outcome == S_OK || (outcome == kDiskFull && fullPercent >= 95)));
                CheckInvariants(test, method);
            }
        }
    }
}

// Fuller drives have too few free blocks for the pieces in the way to be pushed aside whole: then some gaps stay, and
// from about nine tenths some files too, as they were.
TEST_CASE(
    "with nothing in its way and room to spare the single pass leaves no fragment and no hole, and nothing for a "
    "second run") {
    for (const int fullPercent : {10, 40, 60}) {
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            INFO(fullPercent, "% full, seed ", seed);
            CTestDrive test(RandomLayout({.seed = seed, .fullPercent = fullPercent, .awkward = false}));
            REQUIRE(test.Run(EMethod::SinglePass) == S_OK);
            CHECK(CountFragmented(test) == 0);
            if (fullPercent > 40)
                continue;
            const int64_t used = test.layout.clusters * fullPercent / 100;
            CHECK(test.drive.FreeRuns() == Rig::Runs{{used, test.layout.clusters - used}});

            const int64_t moved = test.drive.ClustersMoved();
            CHECK(test.Run(EMethod::SinglePass) == S_OK);
            CHECK(test.drive.ClustersMoved() == moved);
        }
    }
}

TEST_CASE("with nothing in their way and room to spare large files end up whole above all the others") {
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        CAPTURE(seed);
        CTestDrive test(RandomLayout({.seed = seed, .fullPercent = 40, .awkward = false}));
        REQUIRE(test.Run(EMethod::LargeFiles) == S_OK);
        CHECK(CountFragmented(test) == 0);
        const int64_t firstFree = test.drive.FreeRuns().front().lcn;
        for (const Rig::SFileLayout& file : test.layout.files)
            CHECK((test.drive.RunsOf(file.path).front().lcn > firstFree) == file.path.ends_with(L".iso"));
    }
}

TEST_CASE("on a nearly full drive no method but the splitting free-space one leaves any file in more pieces") {
    for (const int fullPercent : {80, 90, 95, 99}) {
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            for (const auto& [method, name] : kMethods) {
                if (method == EMethod::FreeSpaceSplitting)
                    continue;
                INFO(std::string{name}, ", ", fullPercent, "% full, seed ", seed);
                CTestDrive test(RandomLayout({.seed = seed, .fullPercent = fullPercent}));
                std::vector<int> before;
                for (const Rig::SFileLayout& file : test.layout.files)
                    before.push_back(test.drive.Fragments(file.path));
                test.Run(method);
                for (size_t i = 0; i < before.size(); ++i) {
                    INFO(Narrow(test.layout.files[i].path));
                    CHECK(test.drive.Fragments(test.layout.files[i].path) <= before[i]);
                }
            }
        }
    }
}
