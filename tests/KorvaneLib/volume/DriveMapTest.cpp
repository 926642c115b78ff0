#include <vector>

#include "KorvaneLib/volume/clusters/BlockGeometry.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

using Densities = std::vector<int>;

Densities Summarize(const CVolume& volume, size_t blockCount, uint8_t CDriveMapBlockInfo::*density) {
    std::vector<CDriveMapBlockInfo> blocks(blockCount);
    volume.UpdateDriveMap(blocks);
    Densities densities;
    for (const CDriveMapBlockInfo& block : blocks)
        densities.push_back(block.*density);
    return densities;
}

constexpr auto kUsed = &CDriveMapBlockInfo::usedDensity;
constexpr auto kFragmented = &CDriveMapBlockInfo::fragmentedDensity;

}  // namespace

TEST_CASE("blocks share out every cluster, and each cluster's block is the one that holds it") {
    const std::pair<int64_t, int64_t> cases[] = {{1000, 10}, {1000, 7}, {1001, 1000}, {5, 8}, {int64_t{1} << 33, 9973}};
    for (const auto& [clusters, wanted] : cases) {
        const CBlockGeometry geometry(clusters, wanted);
        REQUIRE(geometry.FirstCluster(0) == 0);
        REQUIRE(geometry.LastCluster(geometry.Count() - 1) == clusters - 1);
        for (int64_t block = 0; block < geometry.Count(); ++block) {
            REQUIRE(geometry.BlockOf(geometry.FirstCluster(block)) == block);
            REQUIRE(geometry.BlockOf(geometry.LastCluster(block)) == block);
        }
        CHECK(geometry.BlocksOf({-5, clusters + 5}).end == geometry.Count());
        CHECK(geometry.BlocksOf({clusters, clusters + 5}).end == 0);
    }
}

TEST_CASE("a block's used density counts its own clusters, the MFT zone among them") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 1000, .mftZone = {667, 333}, .reserved = {{167, 200}}});
    const auto volume = OpenVolume(L'D');
    CHECK(Summarize(*volume, 3, kUsed) == Densities{167 * 255 / 334, 33 * 255 / 333, 255});

    std::vector<CDriveMapBlockInfo> blocks(3);
    volume->UpdateDriveMap(blocks);
    CHECK(blocks[1].firstCluster == 334);
    CHECK(blocks[1].lastCluster == 666);
}

TEST_CASE("a tiny volume gets a block for each cluster, and an unopened one none") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 4, .reserved = {{1, 2}}});
    CHECK(Summarize(*OpenVolume(L'D'), 100, kUsed) == Densities{0, 255, 255, 0});
    CHECK(Summarize(*OpenVolume(L'D'), 0, kUsed).empty());
    CHECK(Summarize(*MakeVolume(L'D'), 100, kUsed).empty());
}

TEST_CASE("the fragmented density is the same from the cluster map and from the collection") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 400'000});
    const auto volume = OpenVolume(L'D');
    const ExtentList fragmented = MakeExtents({{50'000, 150'000}, {380'000, 900'000}});
    const ExtentList contiguous = MakeExtents({{200'000, 100'000}});
    const Densities expected{127, 255, 0, 51};

    SUBCASE("map") {
        volume->CreateFragmentedClusterMap();
        volume->MarkIfFragmented(fragmented);
        volume->MarkIfFragmented(contiguous);
        CHECK(Summarize(*volume, 4, kFragmented) == expected);

        volume->RemarkFileFragments(MakeExtents({{-1, 5}, {0, 150'000}}), EClusterMark::NotFragmented);
        CHECK(Summarize(*volume, 4, kFragmented) == Densities{0, 127, 0, 51});
        volume->ReloadMap();
        CHECK(Summarize(*volume, 4, kFragmented) == Densities{0, 0, 0, 0});
    }
    SUBCASE("collection") {
        FileCollection& collection = volume->GetFileCollection();
        collection.AddFile({.extents = fragmented}, &collection.AddFile({.extents = contiguous}, nullptr));
        CHECK(Summarize(*volume, 4, kFragmented) == expected);
    }
}
