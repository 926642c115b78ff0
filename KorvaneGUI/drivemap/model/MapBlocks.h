#pragma once

#include <memory>
#include <vector>

#include "KorvaneLib/volume/clusters/DriveMapBlockInfo.h"

using MapBlocks = std::vector<CDriveMapBlockInfo>;
// Published blocks never change, so that they can be read without a lock.
using SharedMapBlocks = std::shared_ptr<const MapBlocks>;

constexpr int kNoBlock = -1;

enum class EStaleMarks { Keep, Clear };

// Stretches or squeezes a map to another number of blocks, as something to show until it has been computed again.
SharedMapBlocks ResampleBlocks(const SharedMapBlocks& blocks, int count, EStaleMarks marks);
