#pragma once

#include "KorvaneGUI/drivemap/model/BlockState.h"

namespace GraphicalDriveMap {

// How one block, or one bar of equal blocks, is to be shown.
struct SBlockDisplayInfo {
    int count = 1;
    EBlockState state = EBlockState::None;
    bool fileListHighlight = false;
    bool fragmented = false;  // said of the highlighted file, not of the block
    bool selected = false;
    bool searchHighlight = false;
    bool legendMatch = false;
    bool faded = false;

    bool HoldsHighlightedFile() const { return fileListHighlight || searchHighlight; }
};

}  // namespace GraphicalDriveMap
