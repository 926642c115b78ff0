#include "KorvaneGUI/drivemap/model/MapBlocks.h"

#include "KorvaneLib/volume/clusters/BlockGeometry.h"

SharedMapBlocks ResampleBlocks(const SharedMapBlocks& blocks, int count, EStaleMarks marks) {
    if (!blocks || blocks->empty() || count == 0)
        return nullptr;
    const CBlockGeometry geometry{blocks->back().lastCluster + 1, count};
    MapBlocks resampled(geometry.Count());
    for (int64_t index = 0; index < geometry.Count(); ++index) {
        CDriveMapBlockInfo& block = resampled[index] = (*blocks)[index * std::ssize(*blocks) / geometry.Count()];
        block.firstCluster = geometry.FirstCluster(index);
        block.lastCluster = geometry.LastCluster(index);
        if (marks == EStaleMarks::Clear)
            block.highlight1 = block.beingRead = block.beingWritten = false;
    }
    return std::make_shared<const MapBlocks>(std::move(resampled));
}
