#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>

#include "KorvaneLib/volume/clusters/Bits.h"
#include "KorvaneLib/volume/clusters/ClusterRange.h"

class CVolume;

// The file system reports the unused clusters of the MFT zone as free, but no file should be put there.
enum class EMftZone { CountsAsUsed, AsReported };

enum class EClusterState { Free, Used };

// Reads which clusters of an initialised volume are in use, through a window of 64 KiB that follows the requests.
// Clusters outside the volume and those whose bits can't be read count as used, so that no search takes them for free
// space. A provider belongs to one thread: every reader makes its own.
class CVolumeBitmapProvider {
public:
    static constexpr int kWindowClusters = 0x80000;

    // A smaller window, a power of two, suits a reader that jumps about and reads afresh after every move.
    explicit CVolumeBitmapProvider(const CVolume& volume, EMftZone mftZone = EMftZone::CountsAsUsed,
                                   int windowClusters = kWindowClusters);

    // Makes the next request read the bits afresh, as is needed after a move.
    void Invalidate() { loaded_ = {}; }

    // For a reader that must not go on as if unreadable clusters were merely used: a failed read throws its HRESULT.
    void ThrowOnFailedRead() { throwOnFailure_ = true; }

    // Makes sure that the window holds the cluster.
    HRESULT ReloadFromCluster(int64_t lcn);

    bool IsClusterInUse(int64_t lcn);
    int64_t CountUsedClusters(const SClusterRange& range);

    // The range's lowest cluster in that state, else range.end.
    int64_t FindFirst(EClusterState state, const SClusterRange& range);

    // The range's highest cluster in that state, else range.start - 1.
    int64_t FindLast(EClusterState state, const SClusterRange& range);

private:
    // A VOLUME_BITMAP_BUFFER of one window.
    struct SReply {
        int64_t startingLcn;
        int64_t bitmapSize;
        std::array<BitmapWord, kWindowClusters / kBitsPerWord> words;
    };

    // What a range has in common with one window, as bit numbers in that window.
    struct SWindowPart {
        int64_t windowStart;
        int from;
        int to;
    };

    SClusterRange WindowAround(int64_t lcn) const;
    SWindowPart LoadPart(int64_t lcn, const SClusterRange& range);
    HRESULT ReadWindow(int64_t start);
    void MarkUsed(const SClusterRange& range, int64_t windowStart);

    const CVolume& volume_;
    EMftZone mftZone_;
    int windowClusters_;
    std::unique_ptr<SReply> reply_;
    SClusterRange loaded_;
    bool throwOnFailure_ = false;
};
