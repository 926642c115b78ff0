#include "tests/rig/drives/Bitmap.h"

#include <algorithm>

#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

// Visits each byte that holds clusters of the run, with the mask of their bits.
template <typename Byte, typename Visitor>
void ForEachByte(std::span<Byte> bitmap, SRun run, Visitor visit) {
    const int64_t end = std::min(run.End(), static_cast<int64_t>(bitmap.size()) * 8);
    for (int64_t cluster = std::max<int64_t>(run.lcn, 0); cluster < end;) {
        const int64_t bits = std::min(8 - cluster % 8, end - cluster);
        visit(bitmap[cluster / 8], static_cast<uint8_t>(((1 << bits) - 1) << cluster % 8));
        cluster += bits;
    }
}

}  // namespace

void MarkClusters(std::span<uint8_t> bitmap, SRun run, bool used) {
    ForEachByte(bitmap, run, [used](uint8_t& byte, uint8_t mask) { byte = used ? byte | mask : byte & ~mask; });
}

bool AreFree(std::span<const uint8_t> bitmap, SRun run) {
    uint8_t used = 0;
    ForEachByte(bitmap, run, [&](uint8_t byte, uint8_t mask) { used |= byte & mask; });
    return !used;
}

Runs FindFreeRuns(std::span<const uint8_t> bitmap, int64_t clusters) {
    Runs runs;
    for (int64_t cluster = 0; cluster < clusters; ++cluster) {
        if (!(bitmap[cluster / 8] >> cluster % 8 & 1))
            Append(runs, {cluster, 1});
    }
    return runs;
}

}  // namespace Rig
