#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KorvaneLib/volume/files/ExtentList.h"
#include "KorvaneLib/volume/files/FragmentedFileInfo.h"

class CVolume;
class FileCollection;

// The drive map's questions to a volume's file collection, each answered in one pass. A paused search keeps the
// collection locked, so all of them can be cancelled, also while they wait for it; they then give no answer.

// How many different files lie in each block of a map of that many cells.
std::optional<std::vector<int64_t>> CountFilesPerBlock(const CVolume& volume, int blockCount,
                                                       const std::function<bool()>& cancelled);

// The files that CountFilesPerBlock counts in one block.
std::optional<FragmentedFiles> ListFilesInBlock(const CVolume& volume, int blockCount, int block,
                                                const std::function<bool()>& cancelled);

// The extents of each path, in the same order. Paths are without the drive, and their case matters.
std::vector<ExtentList> FindExtentsOfPaths(const FileCollection& collection, const std::vector<std::wstring>& paths,
                                           const std::function<bool()>& cancelled);
