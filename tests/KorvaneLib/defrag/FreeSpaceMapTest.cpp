#include "KorvaneLib/defrag/space/FreeSpaceMap.h"

#include <algorithm>
#include <random>

#include "tests/KorvaneLib/defrag/TestDrive.h"
#include "tests/support/Test.h"

namespace {

// The free runs within the range, in the order in which a search meets them.
std::vector<SClusterRange> RunsMet(const CTestDrive& test, const SClusterRange& range, EDirection direction) {
    std::vector<SClusterRange> runs;
    for (const Rig::SRun& run : test.drive.FreeRuns())
        runs.push_back(SClusterRange{run.lcn, run.End()}.ClippedTo(range));
    std::erase_if(runs, [](const SClusterRange& run) { return run.IsEmpty(); });
    if (direction == EDirection::Down)
        std::ranges::reverse(runs);
    return runs;
}

void CheckSearches(CFreeSpaceMap& map, const CTestDrive& test, int64_t size, const SClusterRange& range,
                   EDirection direction) {
    SClusterRange fit, longest;
    int64_t leading = 0;
    for (const SClusterRange& run : RunsMet(test, range, direction)) {
        if (fit.IsEmpty() && run.Length() >= size)
            fit = CSweep(run, direction).Ahead(size);
        if (run.Length() > longest.Length() && run.Length() < size)
            longest = run;
        if (CSweep(run, direction).Position() == CSweep(range, direction).Position())
            leading = run.Length();
    }
    CHECK(map.FindFit(size, range, direction) == fit);
    CHECK(map.FindLongest(range, direction, size) == longest);
    CHECK(map.SkipFreeClusters(range, direction) == leading);
}

}  // namespace

TEST_CASE("searches give what a plain look at every run gives, while files come and go") {
    constexpr int64_t kClusters = 600'001;  // more than one window of the bitmap, and no round number
    std::mt19937_64 random(1);
    const auto below = [&](int64_t limit) { return static_cast<int64_t>(random() % limit); };
    const auto anySize = [&] { return 1 + below(int64_t{1} << below(17)); };

    const CTestDrive test({kClusters});
    CFreeSpaceMap map(*test.volume);
    for (int round = 0; round < 600; ++round) {
        CAPTURE(round);
        const SClusterRange block = map.FindFit(anySize(), {below(kClusters), kClusters}, EDirection::Up);
        test.drive.Add({std::to_wstring(round), {{block.start, block.Length()}}});
        map.NoteChange(block);
        if (round % 3 == 2) {
            const std::wstring name = std::to_wstring(round / 3);
            for (const Rig::SRun& run : test.drive.RunsOf(name))
                map.NoteChange({run.lcn, run.End()});
            test.drive.Delete(name);
        }
        const auto [start, end] = std::minmax({below(kClusters), round % 2 ? kClusters : below(kClusters)});
        CheckSearches(map, test, anySize(), {start, end}, EDirection::Up);
        CheckSearches(map, test, anySize(), {start, end}, EDirection::Down);
    }
}

TEST_CASE("a block that another program has taken unnoticed is not offered") {
    const CTestDrive test({100'000});
    CFreeSpaceMap map(*test.volume);
    CHECK(map.FindFit(50'000, {0, 100'000}, EDirection::Up).start == 0);
    test.drive.Add({L"new", {{20'000, 1}}});
    map.NoteChange({99'999, 100'000});
    CHECK(map.FindFit(50'000, {0, 100'000}, EDirection::Up).start == 20'001);
}

TEST_CASE("the log's summary sorts free runs into size classes") {
    const CTestDrive test({.clusters = 3000, .reserved = {{1, 1}, {7, 3}, {2010, 990}}});
    CHECK(CFreeSpaceMap(*test.volume).FormatFreeBlockInfo({0, 3000}) ==
          L"<0, 3000): 0-1 1-1 2-0 3-0 4-0 5-1 sum:2006 ");
}
