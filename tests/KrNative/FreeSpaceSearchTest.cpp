#include "KrNative/defrag/FreeSpaceSearch.h"

#include <algorithm>
#include <random>

#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

using namespace Native;
using Rig::ECall;

namespace {

constexpr int64_t kWindow = CVolumeBitmapCache::kWindowClusters;

// Full but for random gaps of up to that length around the start, the first window's end and the end.
Rig::Runs RandomlyUsed(int64_t clusters, int longestGap, std::mt19937& random) {
    Rig::Runs used;
    int64_t next = 0;
    for (const int64_t area : {int64_t{0}, kWindow - 500, clusters - 1000}) {
        for (int64_t gap = std::max(area + 1, next + 1); gap < area + 1000; gap = next + 1 + random() % 9) {
            used.push_back({next, gap - next});
            next = gap + 1 + random() % longestGap;
        }
    }
    return used;
}

std::optional<int64_t> FirstFitAmong(const Rig::Runs& gaps, int64_t clusters, const SClusterRange& within) {
    for (const Rig::SRun& gap : gaps) {
        const int64_t start = std::max(gap.lcn, within.start);
        if (start + clusters <= std::min(gap.End(), within.end))
            return start;
    }
    return {};
}

}  // namespace

TEST_CASE("the searches choose as a walk over the gaps would") {
    constexpr int64_t kClusters = kWindow + 5003;
    std::mt19937 random(1);
    for (const int longestGap : {1, 3, 20, 33, 70, 200, 900}) {
        INFO(longestGap);
        const Rig::CMemoryDrive drive(L'D',
                                      {.clusters = kClusters, .reserved = RandomlyUsed(kClusters, longestGap, random)});
        const Rig::Runs gaps = drive.FreeRuns();
        SVolumeExecutionContext context;
        REQUIRE(NT_SUCCESS(context.volume.Initialize(L"\\??\\D:")));

        const SClusterRange largest = CFreeSpaceSearch(context).Largest();
        CHECK(Rig::SRun{largest.start, largest.Length()} == std::ranges::max(gaps, {}, &Rig::SRun::count));
        for (int trial = 0; trial < 60; ++trial) {
            const int64_t clusters = 1 + random() % (longestGap + 1);
            const int64_t start = gaps[random() % gaps.size()].lcn + random() % 3;
            const SClusterRange within{start, trial % 2 ? kClusters : std::min(start + 300, kClusters)};
            CHECK(CFreeSpaceSearch(context).FirstFit(clusters, within) == FirstFitAmong(gaps, clusters, within));
        }
    }
}

TEST_CASE("on a volume of several windows") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 4 * kWindow, .mftZone = {7, kWindow}});
    SVolumeExecutionContext context;
    REQUIRE(NT_SUCCESS(context.volume.Initialize(L"\\??\\D:")));
    const int64_t readsBefore = drive.Calls(ECall::Bitmap);

    SUBCASE("the MFT zone is used and a gap runs to the very end") {
        const SClusterRange largest = CFreeSpaceSearch(context).Largest();
        CHECK(std::pair(largest.start, largest.end) == std::pair(kWindow + 7, 4 * kWindow));
    }
    SUBCASE("a window that cannot be read is used, and asked for once") {
        drive.Fail({.call = ECall::Bitmap, .nth = 2});
        CHECK(CFreeSpaceSearch(context).Largest().start == 2 * kWindow);
        CHECK(drive.Calls(ECall::Bitmap) - readsBefore == 4);
    }
    SUBCASE("a cancelled search reads no further window") {
        drive.BeforeCall([&](ECall) { context.Cancel(); });
        CFreeSpaceSearch(context).Largest();
        CHECK(drive.Calls(ECall::Bitmap) - readsBefore == 1);
    }
}
