#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "KorvaneLib/defrag/singlepass/PassState.h"

// An intruder is a piece of a file that lies where another file, or another part of the same, is to be laid.
namespace DefragVolumeSinglePassHelper {

constexpr int64_t kMaxIntruderClusters = 0x2000;

// The level at which a search for a block tells what it has to choose from.
constexpr int kLevelOfFreeBlockInfo = 4;

// The file for which room is being made.
struct SLaidFile {
    const Item& item;
    COpenFile& file;
    double progressTarget;
};

// Where to look for a block, and from which end.
struct SSearchArea {
    SClusterRange range;
    EDirection direction;
};

struct SRefuge {
    SClusterRange block;
    size_t area = 0;
};

// The first block of the wanted size, or else the longest, that the areas have within the bounds.
SRefuge FindLongestRefuge(SPassState& pass, std::span<const SSearchArea> areas, const SClusterRange& bounds,
                          int64_t wanted);

// False when more is free already than the refuge would add: the laid file uses that first, and frees its own old
// place.
bool IsWorthMovingTo(const SRefuge& refuge, int64_t wanted, int64_t freed);

bool CanPushAside(const SPassState& pass, const Fragment& intruder);

void LogIntruder(const SPassState& pass, const Fragment& intruder, int64_t clustersLeft, int64_t lcn);

// Clearing logs under the name of the search it serves, with the zones or without them.
const char* ClearingLogName(const SPassState& pass);

struct SEviction {
    HRESULT result = S_OK;
    bool freed = false;
};

// Moves as much of the intruder's file as the block holds, the whole intruder at least: going up from the intruder's
// start, or down from its end. An intruder that still holds the given cluster afterwards is marked, so that it isn't
// tried for ever.
SEviction Evict(SPassState& pass, const SLaidFile& laid, Fragment intruder, EDirection direction, int64_t lcn,
                const SClusterRange& block);

}  // namespace DefragVolumeSinglePassHelper
