#include <string>
#include <vector>

#include "KorvaneLib/analysis/fat/FatBootSector.h"
#include "KorvaneLib/analysis/fat/FatTable.h"
#include "tests/support/Test.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Store(Bytes& bytes, size_t offset, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// As a formatter writes it: FAT16 with 2 KiB clusters over 32 MiB, or FAT32 with 512-byte clusters over 40 MiB.
Bytes BootSector(int width) {
    Bytes sector(512);
    const bool isFat32 = width == 32;
    Store(sector, 0x0B, 2, 512);
    Store(sector, 0x0D, 1, isFat32 ? 1 : 4);
    Store(sector, 0x0E, 2, isFat32 ? 32 : 4);
    Store(sector, 0x10, 1, 2);
    Store(sector, 0x11, 2, isFat32 ? 0 : 512);
    Store(sector, 0x13, 2, isFat32 ? 0 : 65535);
    Store(sector, 0x15, 1, 0xF8);
    Store(sector, 0x16, 2, isFat32 ? 0 : 64);
    Store(sector, 0x20, 4, isFat32 ? 81920 : 0);
    Store(sector, 0x24, 4, isFat32 ? 632 : 0);
    Store(sector, 0x2C, 4, isFat32 ? 2 : 0);
    return sector;
}

Fat::SGeometry Parse(const Bytes& sector) {
    return Fat::ParseBootSector(Ntfs::CByteView{sector});
}

}  // namespace

TEST_CASE("a FAT boot sector gives the regions in order and the width that its clusters need") {
    const Fat::SGeometry fat16 = Parse(BootSector(16));
    CHECK(fat16.width == 16);
    CHECK(fat16.clusterSize == 2048);
    CHECK(fat16.tableOffset == 4 * 512);
    CHECK(fat16.dataOffset == (4 + 2 * 64 + 32) * 512);
    CHECK(fat16.clusters == (65535 - 164) / 4);

    const Fat::SGeometry fat32 = Parse(BootSector(32));
    CHECK(fat32.width == 32);
    CHECK(fat32.rootCluster == 2);
    CHECK(fat32.clusters == 81920 - 32 - 2 * 632);

    Bytes unmirrored = BootSector(32);
    Store(unmirrored, 0x28, 2, 0x81);
    CHECK(Parse(unmirrored).tableOffset == (32 + 632) * 512);
}

TEST_CASE("a FAT boot sector that no volume can have is refused") {
    const struct {
        const char* name;
        int width;
        size_t offset, size;
        uint64_t value;
    } cases[] = {
        {"sectors of 100 bytes", 16, 0x0B, 2, 100},
        {"clusters of 3 sectors", 16, 0x0D, 1, 3},
        {"clusters of 128 KiB", 16, 0x0D, 1, 0x80},
        {"no reserved sectors", 16, 0x0E, 2, 0},
        {"no tables", 16, 0x10, 1, 0},
        {"255 tables", 16, 0x10, 1, 255},
        {"65,535 root entries, which end inside a sector", 16, 0x11, 2, 65535},
        {"no root entries", 16, 0x11, 2, 0},
        {"a volume that ends inside its tables", 16, 0x13, 2, 100},
        {"an unknown medium", 16, 0x15, 1, 0x12},
        {"a table too small for the clusters", 16, 0x16, 2, 8},
        {"root entries on FAT32", 32, 0x11, 2, 65535},
        {"clusters far larger than the table was made for", 32, 0x0D, 1, 128},
        {"a table too small for the clusters", 32, 0x24, 4, 100},
        {"the root at cluster 0", 32, 0x2C, 4, 0},
        {"the root past the end", 32, 0x2C, 4, 81920},
        {"mirroring off with an active table that isn't there", 32, 0x28, 2, 0x85},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        CAPTURE(name);
        Bytes sector = BootSector(c.width);
        if (name == "clusters of 128 KiB")
            Store(sector, 0x0B, 2, 1024);
        Store(sector, c.offset, c.size, c.value);
        CHECK_THROWS_AS(Parse(sector), Ntfs::CDamageException);
    }

    Bytes tooMany = BootSector(16);  // with a table that has room for them
    Store(tooMany, 0x13, 2, 0);
    Store(tooMany, 0x20, 4, 200000);
    Store(tooMany, 0x16, 2, 1024);
    Store(tooMany, 0x0D, 1, 1);
    CHECK_THROWS_AS(Parse(tooMany), Ntfs::CDamageException);
}

TEST_CASE("a chain is followed to its end, and stops at the first link that can't be") {
    const Bytes sector = BootSector(16);
    const Fat::SGeometry geometry = Parse(sector);
    Bytes table(static_cast<size_t>(geometry.tableBytes));
    const auto link = [&](uint32_t cluster, uint32_t next) { Store(table, cluster * 2, 2, next); };
    link(0, 0xFFF8);
    link(1, 0xFFFF);
    link(2, 3), link(3, 9), link(9, 0xFFFF);       // sound
    link(10, 11), link(11, 0);                     // into a free cluster
    link(12, 0xFFF7);                              // into a bad one
    link(13, 60000);                               // past the end
    link(14, 15), link(15, 14);                    // in a circle
    link(16, 17), link(17, 18), link(18, 0xFFF8);  // longer than allowed
    const Fat::CTable fat(geometry, table);

    const struct {
        uint32_t first;
        size_t most;
        Fat::EChainDamage damage;
        size_t clusters;
    } cases[] = {
        {2, 3, Fat::EChainDamage::None, 3},         {10, 9, Fat::EChainDamage::FreeCluster, 2},
        {12, 9, Fat::EChainDamage::BadCluster, 1},  {13, 9, Fat::EChainDamage::PastTheEnd, 1},
        {14, 100, Fat::EChainDamage::TooLong, 100}, {16, 2, Fat::EChainDamage::TooLong, 2},
    };
    for (const auto& c : cases) {
        CAPTURE(c.first);
        const Fat::SChain chain = fat.Follow(c.first, c.most);
        CHECK(chain.damage == c.damage);
        CHECK(chain.clusters.size() == c.clusters);
    }
    CHECK(fat.Follow(2, 3).clusters == std::vector<uint32_t>{2, 3, 9});
    CHECK(fat.HasLinkTo(9));
    CHECK_FALSE(fat.HasLinkTo(2));

    link(0, 0);
    CHECK_THROWS_AS(Fat::CTable(geometry, table), Ntfs::CDamageException);
}

TEST_CASE("FAT12 links share bytes, two to three") {
    Bytes sector = BootSector(16);
    Store(sector, 0x13, 2, 8000);
    Store(sector, 0x16, 2, 6);
    const Fat::SGeometry geometry = Parse(sector);
    REQUIRE(geometry.width == 12);
    Bytes table(static_cast<size_t>(geometry.tableBytes));
    const Bytes start = {0xF8, 0xFF, 0xFF, 0x03, 0x40, 0x00, 0xFF, 0x0F};  // 2 → 3 → 4 → end
    std::copy(start.begin(), start.end(), table.begin());
    CHECK(Fat::CTable(geometry, table).Follow(2, 3).clusters == std::vector<uint32_t>{2, 3, 4});
}
