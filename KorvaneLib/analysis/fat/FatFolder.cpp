#include "KorvaneLib/analysis/fat/FatFolder.h"

#include <algorithm>
#include <string_view>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace Fat {
namespace {

constexpr size_t kEntrySize = 32;
constexpr uint8_t kEndMark = 0x00, kDeletedMark = 0xE5, kDotMark = '.';
constexpr size_t kAttributes = 11, kFirstClusterHigh = 20, kFirstClusterLow = 26;
constexpr uint8_t kLongNamePiece = 0x0F, kLabel = 0x08, kFolder = 0x10;
constexpr std::string_view kOwnName = ".          ";

}  // namespace

std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder, int width) {
    std::vector<uint32_t> clusters;
    const Ntfs::CByteView view{folder};
    for (size_t offset = 0; offset + kEntrySize <= folder.size(); offset += kEntrySize) {
        const uint8_t mark = view.U8(offset);
        if (mark == kEndMark)
            break;
        const uint8_t attributes = view.U8(offset + kAttributes);
        if (mark == kDeletedMark || mark == kDotMark || (attributes & kLongNamePiece) == kLongNamePiece ||
            attributes & kLabel)
            continue;
        const uint32_t high = width == 32 ? view.U16(offset + kFirstClusterHigh) : 0;
        clusters.push_back(high << 16 | view.U16(offset + kFirstClusterLow));
    }
    return clusters;
}

EOwnEntry FindOwnEntry(std::span<const uint8_t> firstCluster, uint32_t cluster, int width) {
    if (std::ranges::all_of(firstCluster, [](uint8_t byte) { return byte == 0; }))
        return EOwnEntry::Unknown;
    if (firstCluster.size() < kEntrySize || !std::ranges::equal(firstCluster.first(kOwnName.size()), kOwnName))
        return EOwnEntry::No;
    const Ntfs::CByteView view{firstCluster};
    const uint32_t high = width == 32 ? view.U16(kFirstClusterHigh) : 0;
    const bool isOwn = (view.U8(kAttributes) & kFolder) && (high << 16 | view.U16(kFirstClusterLow)) == cluster;
    return isOwn ? EOwnEntry::Yes : EOwnEntry::No;
}

}  // namespace Fat
