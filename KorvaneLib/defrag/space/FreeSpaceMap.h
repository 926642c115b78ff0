#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "KorvaneLib/defrag/space/FreeRunTree.h"
#include "KorvaneLib/defrag/space/Sweep.h"
#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"

class CVolume;

// Finds free space on an initialised volume for one run; the MFT zone is never free. A search passes what it can by a
// tree of summaries, and checks the block that it comes up with against the volume's own bitmap. A bitmap that cannot
// be read throws its HRESULT, since a run that went on would only seem done.
class CFreeSpaceMap {
public:
    explicit CFreeSpaceMap(const CVolume& volume);

    // To be called for both ends of every move.
    void NoteChange(const SClusterRange& range);

    bool IsClusterFree(int64_t lcn) { return !bitmap_.IsClusterInUse(lcn); }
    bool IsRangeFree(const SClusterRange& range);

    // How many clusters in that state the range begins with, seen in the given direction.
    int64_t RunLength(EClusterState state, const SClusterRange& range, EDirection direction);

    // The same for free clusters, but quick however long the run, since only its beginning is read from the bitmap.
    int64_t SkipFreeClusters(const SClusterRange& range, EDirection direction);

    // The first free run at or above the cluster; empty when there is none. A long run is told by the summaries.
    SClusterRange NextFreeRun(int64_t lcn);

    // Whether a range of a run that NextFreeRun gave is still free. Others allocate without the summaries' knowing, so
    // a move into such a run asks this first; a range that is taken has the summaries learn of it.
    bool ConfirmFree(const SClusterRange& range);

    // The first block of that size that is met; empty when there is none.
    SClusterRange FindFit(int64_t size, const SClusterRange& range, EDirection direction);

    // The longest run of fewer clusters than the bound, and of equal ones the first that is met.
    SClusterRange FindLongest(const SClusterRange& range, EDirection direction, int64_t bound);

    // The first block of that size, or failing that the longest run.
    SClusterRange FindFitOrLongest(int64_t size, const SClusterRange& range, EDirection direction);

    // How many free runs of each size class the range has, for the log.
    std::wstring FormatFreeBlockInfo(const SClusterRange& range);

private:
    CFreeRunTree& CurrentTree();

    SClusterRange volume_;
    CVolumeBitmapProvider bitmap_;
    std::optional<CFreeRunTree> tree_;
    DWORD treeBuiltAt_ = 0;
    DWORD treeLifetime_ = 0;
};
