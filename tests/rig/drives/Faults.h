#pragma once

#include <cstdint>

namespace Rig {

// The kinds of call that a drive counts and can fail.
enum class ECall {
    Any,
    Info,  // Sizes, label, statistics, NTFS data, partition, media and SMART queries.
    OpenVolume,
    ReadVolume,
    Flush,
    Bitmap,
    OpenFile,
    Attributes,
    List,
    ReadFile,
    RetrievalPointers,
    Move,
};

constexpr int kForever = INT32_MAX;

struct SFailure {
    ECall call = ECall::Any;
    int nth = 1;  // Among the calls of that kind from now on.
    int times = 1;
    uint32_t error = 1117;  // ERROR_IO_DEVICE
};

// How clusters that are held back after a move appear in the bitmap.
enum class EHeldClusters { LookFree, LookUsed };

}  // namespace Rig
