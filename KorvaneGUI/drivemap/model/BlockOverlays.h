#pragma once

#include <functional>

#include "KorvaneGUI/drivemap/model/MapBlocks.h"
#include "KorvaneGUI/drivemap/model/MoveTracker.h"
#include "KorvaneLib/volume/clusters/BlockGeometry.h"
#include "KorvaneLib/volume/files/FragmentedFileInfo.h"

class CVolume;
class ExtentList;

// Sets the flags of the blocks that something of note lies in.
class CBlockOverlays {
public:
    CBlockOverlays(const CVolume& volume, MapBlocks& blocks);

    void MarkPageFile();
    void MarkMftZone();
    // May have to wait for the volume's file collection, and leaves the marks incomplete when it is cancelled.
    void MarkHighlightedFiles(const FragmentedFiles& fileList, const FragmentedFiles& searchResults,
                              const std::function<bool()>& cancelled);
    // Replaces the marks of earlier moves.
    void MarkMoves(const CMoveTracker::Moves& moves);
    static void ClearMoves(MapBlocks& blocks);

private:
    using Flag = bool CDriveMapBlockInfo::*;

    void MarkHighlighted(const ExtentList& extents, Flag flag);
    void Mark(const ExtentList& extents, Flag flag);
    void Mark(const SClusterRange& clusters, Flag flag);

    const CVolume& volume_;
    MapBlocks& blocks_;
    CBlockGeometry geometry_;
};
