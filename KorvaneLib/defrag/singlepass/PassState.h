#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "KorvaneLib/defrag/DefragParameters.h"
#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/defrag/move/MoveFilePart.h"
#include "KorvaneLib/defrag/move/OpenFile.h"
#include "KorvaneLib/defrag/singlepass/PassFiles.h"

// The single pass walks a volume once. Below its front cursor the files lie whole, one after the other; above its back
// cursor lie the large files, if they are kept apart. What is in the way of the next file is pushed aside.
namespace DefragVolumeSinglePassHelper {

// How much a file has cleared for it at a time.
constexpr int64_t kMaxClustersCleared = 0x8000;

// Any other failure costs only the file that it happened to, even a file system's want of room for one move: the pass
// learns from the bitmap whether the volume has run out of room.
constexpr bool EndsThePass(HRESULT result) {
    return result == E_ABORT;
}

inline bool IsCompressed(const Item& file) {
    return file.virtualClusters > file.allocatedClusters;
}

// The fewest clusters that are sure to take a move of the file.
inline int64_t SmallestBlockFor(const Item& file) {
    return IsCompressed(file) ? kCompressionUnit : 1;
}

// Where the small and the large files will end up, with a buffer between them for what is pushed aside.
struct SZones {
    int64_t smallFilesZoneEnd = 0;
    int64_t largeFilesZoneStart = 0;
};

// What the steps of one pass share. Those that log do so under the name of the step that they serve.
struct SPassState {
    SPassState(SMoveContext& context, const SAdditionalDefragParameters& parameters);

    // Opens a file that is to be laid. It may have changed since the analysis, so the collection is told where it is.
    HRESULT OpenToLay(const Item& item, COpenFile& file, const char* logName);
    HRESULT MoveFileRegionWithMarking(COpenFile& file, const SFilePart& part, int64_t targetLcn, double progressTarget);
    // Moves a part of a file that is being laid to its place. Fails when nothing arrived; S_FALSE when the move failed
    // but the place is no longer free, be it taken by some of the part or by something else.
    HRESULT LayPart(COpenFile& file, const SFilePart& part, int64_t targetLcn, double progressTarget,
                    const char* logName);

    // Lays a file that is open and located, and leaves it in no more pieces than it had should the laying fail.
    template <typename Laying>
    HRESULT KeepingPieces(COpenFile& file, Laying laying) {
        const Item* item = file.FindItem();
        return CDefragmentation::KeepingPieces(context, file, progress, laying, [&](const auto& look) {
            if (!item)
                return look();
            // The collection is told where the file is found, as a laying that goes on again needs.
            files.Changing(*item, [&] {
                look();
                if (file.Extents().IsLoaded())
                    collection.UpdateFragments(*item, file.Extents());
            });
        });
    }

    // The piece that holds the VCN; null, and logged, when the collection has none.
    const Fragment* FindPiece(const Item& file, int64_t vcn, const char* logName) const;
    // How many used clusters that belong to no file begin at the cluster.
    int64_t CountUnknownClusters(int64_t lcn, EDirection direction) const;
    // The highest cluster of an obstacle at or below the given one and above the front that is still in use. Clusters
    // that nobody owned when the pass began may have been freed since.
    std::optional<int64_t> UsedObstacleAtOrBelow(int64_t lcn);
    // Sits out a pause, and returns false after a stop.
    bool MayGoOn(const char* logName) const;

    void ReportSinglePassProgress();
    // The progress that handling the file will lead to.
    double ComputeTargetProgress(const Item& file) const;

    SMoveContext& context;
    CFreeSpaceMap& freeSpace = context.freeSpace;
    FileCollection& collection = context.volume.GetFileCollection();
    const int64_t clusterCount = context.volume.GetClusterCount();
    CPassFiles files;
    std::optional<SZones> zones;

    int64_t currentFrontLcn = 0;
    int64_t currentBackLcn = clusterCount - 1;
    int64_t processedClusters = 0;
    double progress = 0;
    // What stood in a file's way had nowhere to go, since no cluster was free.
    bool ranOutOfRoom = false;
    // The files that could not be laid at the front cursor where it is now, and were kept out of the choice there.
    std::vector<const Item*> setAside;
    int64_t setAsideAt = -1;
    // The large files that were laid at the end, and those that found no room there but in more pieces than they had.
    // Left alone, they are still looked at once more should one still be in pieces.
    std::vector<const Item*> laidAtEnd;
};

}  // namespace DefragVolumeSinglePassHelper
