#include <string>
#include <vector>

#include "KorvaneLib/analysis/fat/ExFatBootSector.h"
#include "KorvaneLib/analysis/fat/ExFatEntries.h"
#include "KorvaneLib/analysis/fat/FatTable.h"
#include "tests/support/Test.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Store(Bytes& bytes, size_t offset, size_t width, uint64_t value) {
    for (size_t i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// As the formatter writes it over 64 MiB with 4 KiB clusters.
Bytes BootSector() {
    Bytes sector(512);
    const std::string name =
        "\xEB\x76\x90"
        "EXFAT   ";
    std::copy(name.begin(), name.end(), sector.begin());
    Store(sector, 0x48, 8, 131072);
    Store(sector, 0x50, 4, 2048);
    Store(sector, 0x54, 4, 128);
    Store(sector, 0x58, 4, 4096);
    Store(sector, 0x5C, 4, 15872);
    Store(sector, 0x60, 4, 5);
    Store(sector, 0x68, 2, 0x0100);
    Store(sector, 0x6C, 1, 9);
    Store(sector, 0x6D, 1, 3);
    Store(sector, 0x6E, 1, 1);
    Store(sector, 0x1FE, 2, 0xAA55);
    return sector;
}

Fat::SGeometry Parse(const Bytes& sector) {
    return Fat::ParseExFatBootSector(Ntfs::CByteView{sector});
}

// A set of a file entry, a stream extension and as many name entries as the name needs, with its checksum.
Bytes EntrySet(const std::wstring& name, uint8_t flags, uint32_t first, uint64_t length, uint16_t attributes = 0x20) {
    const size_t names = (name.size() + 14) / 15;
    Bytes set((2 + names) * 32);
    Store(set, 0, 1, 0x85);
    Store(set, 1, 1, 1 + names);
    Store(set, 4, 2, attributes);
    Store(set, 32, 1, 0xC0);
    Store(set, 33, 1, flags);
    Store(set, 35, 1, name.size());
    Store(set, 40, 8, length);
    Store(set, 52, 4, first);
    Store(set, 56, 8, length);
    for (size_t i = 0; i < name.size(); ++i) {
        if (i % 15 == 0)
            Store(set, (2 + i / 15) * 32, 1, 0xC1);
        Store(set, (2 + i / 15) * 32 + 2 + i % 15 * 2, 2, name[i]);
    }
    Store(set, 2, 2, Fat::EntrySetChecksum(set));
    return set;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

}  // namespace

TEST_CASE("an exFAT boot sector gives its regions, and one that no volume can have is refused") {
    const Bytes sector = BootSector();
    REQUIRE(Fat::IsExFatBootSector(Ntfs::CByteView{sector}));
    const Fat::SGeometry geometry = Parse(sector);
    CHECK(geometry.exFat);
    CHECK(geometry.sectorSize == 512);
    CHECK(geometry.clusterSize == 4096);
    CHECK(geometry.tableOffset == 2048 * 512);
    CHECK(geometry.dataOffset == 4096 * 512);
    CHECK(geometry.clusters == 15872);
    CHECK(geometry.rootCluster == 5);
    CHECK(geometry.rootBytes == 0);

    Bytes twoTables = BootSector();
    Store(twoTables, 0x6E, 1, 2);
    CHECK(Parse(twoTables).tableOffset == 2048 * 512);
    CHECK_FALSE(Parse(twoTables).secondTableActive);
    Store(twoTables, 0x6A, 2, 1);  // the second table is the active one, and so is the second bitmap
    CHECK(Parse(twoTables).tableOffset == (2048 + 128) * 512);
    CHECK(Parse(twoTables).secondTableActive);

    const struct {
        const char* name;
        size_t offset, size;
        uint64_t value;
    } cases[] = {
        {"a FAT's sector size", 0x0B, 2, 512},
        {"no signature", 0x1FE, 2, 0},
        {"sectors of 256 bytes", 0x6C, 1, 8},
        {"sectors of 8 KiB", 0x6C, 1, 13},
        {"clusters of 64 MiB", 0x6D, 1, 17},
        {"no tables", 0x6E, 1, 0},
        {"three tables", 0x6E, 1, 3},
        {"a table inside the boot regions", 0x50, 4, 12},
        {"a table too small for the clusters", 0x54, 4, 100},
        {"two tables that run into the clusters", 0x6E, 1, 2},
        {"a table that runs into the clusters", 0x50, 4, 4000},
        {"no clusters", 0x5C, 4, 0},
        {"clusters past the end of the volume", 0x48, 8, 131000},
        {"more clusters than links can name", 0x5C, 4, 0xFFFFFFF5},
        {"the root at cluster 1", 0x60, 4, 1},
        {"the root past the last cluster", 0x60, 4, 15872 + 2},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        Bytes damaged = BootSector();
        if (std::string(c.name) == "two tables that run into the clusters")
            Store(damaged, 0x54, 4, 1025);
        Store(damaged, c.offset, c.size, c.value);
        CHECK_THROWS_AS(Parse(damaged), Ntfs::CDamageException);
    }
    Bytes fat = BootSector();
    Store(fat, 3, 8, 0x2020202054414644);  // "DFAT    "
    CHECK_FALSE(Fat::IsExFatBootSector(Ntfs::CByteView{fat}));
}

TEST_CASE("the boot region holds when its last sector repeats the checksum of the others, flags and use aside") {
    Bytes region(12 * 512);
    const Bytes sector = BootSector();
    std::copy(sector.begin(), sector.end(), region.begin());
    const auto sign = [&] {
        const uint32_t sum = Fat::ExFatBootChecksum(region, 512);
        for (size_t at = 11 * 512; at < region.size(); at += 4)
            Store(region, at, 4, sum);
    };
    sign();
    CHECK_NOTHROW(Fat::CheckExFatBootRegion(region, 512));
    region[0x6A] = 0x02, region[0x70] = 50;  // dirty, and half full
    CHECK_NOTHROW(Fat::CheckExFatBootRegion(region, 512));
    region[0x5C] ^= 1;
    CHECK_THROWS_AS(Fat::CheckExFatBootRegion(region, 512), Ntfs::CDamageException);
    sign();
    region[11 * 512 + 300] ^= 1;  // one copy of the sum differs
    CHECK_THROWS_AS(Fat::CheckExFatBootRegion(region, 512), Ntfs::CDamageException);
    CHECK_THROWS_AS(Fat::CheckExFatBootRegion(std::span(region).first(11 * 512), 512), Ntfs::CDamageException);
}

TEST_CASE("a folder's entry sets give each file's name, stream and chain, and say when a checksum doesn't hold") {
    const std::wstring longName = L"a name that takes three entries of fifteen.txt";
    Bytes broken = EntrySet(L"broken.txt", 0x03, 40, 100);
    broken[40] ^= 1;  // its valid data length
    Bytes deleted = EntrySet(L"gone.txt", 0x03, 50, 100);
    deleted[0] = 0x05, deleted[32] = 0x40, deleted[64] = 0x41;
    Bytes noStream = EntrySet(L"odd.txt", 0x03, 60, 100);
    noStream[32] = 0xC1;
    Bytes cutShort = EntrySet(L"cut.txt", 0x03, 70, 100);
    cutShort[1] = 18;
    const Bytes folder = Joined({
        EntrySet(L"contiguous.dat", 0x03, 10, 8192),
        deleted,
        EntrySet(longName, 0x01, 20, 5000),
        EntrySet(L"sub", 0x03, 30, 4096, 0x10),
        broken,
        noStream,
        EntrySet(L"empty", 0x01, 0, 0),
        cutShort,
    });
    const std::vector<Fat::SEntrySet> sets = Fat::ParseEntrySets(folder);
    REQUIRE(sets.size() == 5);
    CHECK(sets[0].name == L"contiguous.dat");
    CHECK(sets[0].HasNoChain());
    CHECK(sets[0].firstCluster == 10);
    CHECK(sets[0].dataLength == 8192);
    CHECK(sets[1].name == longName);
    CHECK_FALSE(sets[1].HasNoChain());
    CHECK(sets[2].attributes == 0x10);
    CHECK(sets[3].name == L"broken.txt");
    CHECK_FALSE(sets[3].checksumHolds);
    CHECK(sets[4].name == L"empty");
    CHECK(std::ranges::count(sets, true, &Fat::SEntrySet::checksumHolds) == 4);

    const Bytes ended = Joined({EntrySet(L"a", 0x03, 10, 1), Bytes(32), EntrySet(L"after the end", 0x03, 11, 1)});
    CHECK(Fat::ParseEntrySets(ended).size() == 1);
    CHECK(Fat::FirstClustersOfEntrySets(folder) == std::vector<uint32_t>{10, 20, 30, 40, 0, 70});
}

TEST_CASE("an exFAT folder begins in place with a whole entry set, and the root names its bitmap and up-case table") {
    Bytes broken = EntrySet(L"a", 0x03, 10, 1);
    broken[2] ^= 1;
    Bytes deleted = EntrySet(L"gone", 0x03, 10, 1);
    deleted[0] = 0x05, deleted[32] = 0x40, deleted[64] = 0x41;
    Bytes garbage(64, 0xC7);
    Bytes guid(32);
    guid[0] = 0xA0;
    const Bytes set = EntrySet(L"a", 0x03, 10, 1);
    const Bytes streamFirst(set.begin() + 32, set.end());
    const struct {
        const char* name;
        Bytes bytes;
        Fat::EOwnEntry begins;
    } cases[] = {
        {"zeros", Bytes(4096), Fat::EOwnEntry::Unknown},
        {"a set", Joined({EntrySet(L"a", 0x03, 10, 1), Bytes(32)}), Fat::EOwnEntry::Yes},
        {"a deleted set before one", Joined({deleted, EntrySet(L"a", 0x03, 10, 1)}), Fat::EOwnEntry::Yes},
        {"only a deleted set", Joined({deleted, Bytes(32)}), Fat::EOwnEntry::Unknown},
        {"a GUID entry before a set", Joined({guid, EntrySet(L"a", 0x03, 10, 1)}), Fat::EOwnEntry::Yes},
        {"only a set whose checksum doesn't hold", broken, Fat::EOwnEntry::Unknown},
        {"a set whose checksum doesn't hold before a sound one", Joined({broken, EntrySet(L"b", 0x03, 11, 1)}),
         Fat::EOwnEntry::Yes},
        {"a set whose checksum doesn't hold before a stream entry", Joined({broken, streamFirst}), Fat::EOwnEntry::No},
        {"a stream entry", streamFirst, Fat::EOwnEntry::No},
        {"the bytes of some file", garbage, Fat::EOwnEntry::No},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.name));
        CHECK(Fat::BeginsWithEntrySet(c.bytes) == c.begins);
    }

    Bytes root(4 * 32);
    Store(root, 0, 1, 0x83);
    Store(root, 32, 1, 0x81);
    Store(root, 32 + 20, 4, 2);
    Store(root, 32 + 24, 8, 1984);
    Store(root, 64, 1, 0x82);
    Store(root, 64 + 20, 4, 3);
    Store(root, 64 + 24, 8, 5836);
    const std::optional<Fat::SSystemEntry> bitmap = Fat::FindSystemEntry(root, Fat::ESystemEntry::AllocationBitmap);
    REQUIRE(bitmap.has_value());
    CHECK(bitmap->firstCluster == 2);
    CHECK(bitmap->length == 1984);
    const std::optional<Fat::SSystemEntry> upCase = Fat::FindSystemEntry(root, Fat::ESystemEntry::UpCaseTable);
    REQUIRE(upCase.has_value());
    CHECK(upCase->firstCluster == 3);
    CHECK(upCase->length == 5836);
    // A volume of two tables has a bitmap for each, and the second says so.
    Bytes twoBitmaps = Joined({root, Bytes(32)});
    std::copy(root.begin() + 32, root.begin() + 64, twoBitmaps.begin() + 96);
    Store(twoBitmaps, 96 + 1, 1, 1);
    Store(twoBitmaps, 96 + 20, 4, 4);
    for (const auto& [table, first] :
         {std::pair{std::optional{false}, 2u}, {std::optional{true}, 4u}, {std::optional<bool>{}, 2u}}) {
        CAPTURE(table.has_value());
        const std::optional<Fat::SSystemEntry> found =
            Fat::FindSystemEntry(twoBitmaps, Fat::ESystemEntry::AllocationBitmap, table);
        REQUIRE(found.has_value());
        CHECK(found->firstCluster == first);
    }
    // With one table, whatever a bitmap's flag says.
    Store(twoBitmaps, 32 + 1, 1, 1);
    CHECK(Fat::FindSystemEntry(twoBitmaps, Fat::ESystemEntry::AllocationBitmap)->firstCluster == 2u);
    root[32] = 0;  // an end mark before both
    CHECK_FALSE(Fat::FindSystemEntry(root, Fat::ESystemEntry::AllocationBitmap).has_value());
    CHECK_FALSE(Fat::FindSystemEntry(root, Fat::ESystemEntry::UpCaseTable).has_value());
}

TEST_CASE("an exFAT table links with all 32 bits, and its first link names the medium") {
    Fat::SGeometry geometry = Parse(BootSector());
    Bytes table(static_cast<size_t>((geometry.clusters + 2) * 4));
    Store(table, 0, 4, 0xFFFFFFF8);
    Store(table, 4, 4, 0xFFFFFFFF);
    Store(table, 2 * 4, 4, 3), Store(table, 3 * 4, 4, 0xFFFFFFFF);
    Store(table, 4 * 4, 4, 0x10000005);  // a FAT32 link would drop the top bits and reach cluster 5
    Store(table, 5 * 4, 4, 0xFFFFFFFF);
    Store(table, 6 * 4, 4, 0xFFFFFFF7);
    const Fat::CTable fat(geometry, table);
    CHECK(fat.Follow(2, 9).clusters == std::vector<uint32_t>{2, 3});
    CHECK(fat.Follow(4, 9).damage == Fat::EChainDamage::PastTheEnd);
    CHECK(fat.Follow(6, 9).damage == Fat::EChainDamage::BadCluster);
    Store(table, 0, 4, 0x0FFFFFF8);
    CHECK_THROWS_AS(Fat::CTable(geometry, table), Ntfs::CDamageException);
}
