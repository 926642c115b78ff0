#include "tests/rig/drives/SyntheticFat.h"

#include <algorithm>

#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

constexpr uint32_t kFirstCluster = 2;
constexpr uint32_t kEndOfChain = 0x0FFFFFFF;
constexpr uint8_t kMedia = 0xF8;
constexpr int64_t kReservedSectors = 32;
constexpr int64_t kBootSectorSize = 512;

}  // namespace

int64_t CSyntheticFat::TableSectors() const {
    return DivideRoundingUp((info_.clusters + kFirstCluster) * 4, info_.sectorSize);
}

void CSyntheticFat::Draw(int64_t offset, std::span<uint8_t> bytes) const {
    std::vector<uint8_t> front(static_cast<size_t>((kReservedSectors + TableSectors()) * info_.sectorSize));
    if (offset >= static_cast<int64_t>(front.size()))
        return;
    DrawBootSector(front);
    const std::vector<uint32_t> links = Links();
    for (size_t cluster = 0; cluster < links.size(); ++cluster)
        StoreNumber(front, kReservedSectors * info_.sectorSize + cluster * 4, 4, links[cluster]);
    const size_t count = std::min(bytes.size(), front.size() - static_cast<size_t>(offset));
    std::copy_n(front.begin() + offset, count, bytes.begin());
}

void CSyntheticFat::DrawBootSector(std::span<uint8_t> sector) const {
    const int64_t sectorsPerCluster = info_.clusterSize / info_.sectorSize;
    const SMemoryFile& root = files_.front();
    StoreNumber(sector, 0x0B, 2, info_.sectorSize);
    StoreNumber(sector, 0x0D, 1, sectorsPerCluster);
    StoreNumber(sector, 0x0E, 2, kReservedSectors);
    StoreNumber(sector, 0x10, 1, 1);
    StoreNumber(sector, 0x15, 1, kMedia);
    StoreNumber(sector, 0x20, 4, kReservedSectors + TableSectors() + info_.clusters * sectorsPerCluster);
    StoreNumber(sector, 0x24, 4, TableSectors());
    StoreNumber(sector, 0x2C, 4, root.runs.empty() ? kFirstCluster : root.runs.front().lcn + kFirstCluster);
    StoreNumber(sector, kBootSectorSize - 2, 2, 0xAA55);
}

std::vector<uint32_t> CSyntheticFat::Links() const {
    std::vector<uint32_t> links(static_cast<size_t>(info_.clusters + kFirstCluster));
    links[0] = 0x0FFFFF00 | kMedia;
    links[1] = kEndOfChain;
    for (int64_t lcn = 0; lcn < info_.clusters; ++lcn) {
        if (bitmap_[lcn / 8] >> lcn % 8 & 1)
            links[lcn + kFirstCluster] = kEndOfChain;
    }
    for (const SMemoryFile& file : files_) {
        if (file.deleted)
            continue;
        uint32_t* previous = nullptr;
        for (const SRun& run : file.runs) {
            for (int64_t lcn = run.lcn; run.lcn != kHole && lcn < run.End(); ++lcn) {
                if (previous)
                    *previous = static_cast<uint32_t>(lcn + kFirstCluster);
                previous = &links[lcn + kFirstCluster];
                *previous = kEndOfChain;
            }
        }
    }
    return links;
}

}  // namespace Rig
