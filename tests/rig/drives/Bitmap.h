#pragma once

#include <span>

#include "tests/rig/drives/Layout.h"

// Cluster bitmaps: the lowest bit of the first byte is the first cluster, and a set bit is a cluster in use.
namespace Rig {

using Bytes = std::vector<uint8_t>;

// The part of the run that lies outside the bitmap is ignored.
void MarkClusters(std::span<uint8_t> bitmap, SRun run, bool used);

bool AreFree(std::span<const uint8_t> bitmap, SRun run);
Runs FindFreeRuns(std::span<const uint8_t> bitmap, int64_t clusters);

}  // namespace Rig
