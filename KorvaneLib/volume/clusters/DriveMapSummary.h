#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "KorvaneLib/volume/clusters/BlockGeometry.h"
#include "KorvaneLib/volume/clusters/DriveMapBlockInfo.h"

class CFragmentedClusterMap;
class CVolumeBitmapProvider;
class FileCollection;

// For each block, how many of its clusters belong to fragmented files.
std::vector<int64_t> CountFragmentedClusters(const CBlockGeometry& geometry, const CFragmentedClusterMap& map);
std::vector<int64_t> CountFragmentedClusters(const CBlockGeometry& geometry, const FileCollection& collection);

// Fills in the clusters and densities of the geometry's blocks.
void SummarizeDriveMapBlocks(std::span<CDriveMapBlockInfo> blocks, const CBlockGeometry& geometry,
                             CVolumeBitmapProvider& bitmap, std::span<const int64_t> fragmentedClusters);
