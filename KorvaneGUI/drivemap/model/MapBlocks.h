#pragma once

#include <memory>
#include <vector>

struct CDriveMapBlockInfo;

using MapBlocks = std::vector<CDriveMapBlockInfo>;
// Published blocks never change, so that they can be read without a lock.
using SharedMapBlocks = std::shared_ptr<const MapBlocks>;

constexpr int kNoBlock = -1;
