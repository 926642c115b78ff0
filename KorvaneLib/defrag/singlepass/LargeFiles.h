#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

void PrepareLargeFilesLayoutData(SPassState& pass);

// The room below the back cursor, down to the first large file that is in place, if all that can move makes way.
struct SRoomAtEnd {
    int64_t size = 0;
    const Item* limitingFile = nullptr;
    int64_t lcnBelowLimit = 0;
};
SRoomAtEnd MeasureRoomAtEnd(SPassState& pass);

// Lays the large file below those at the end of the volume if the room there holds it, and closes the gap above the
// next large file. A file that was laid or failed is left alone from then on. S_FALSE when the file doesn't fit and
// trying again would be no use.
HRESULT AppendFileToEnd(SPassState& pass, const Item& file);

// Moves a large file that is still in pieces whole into the highest block that holds it, so that it stays among the
// large files. kNoFreeBlock when there is none.
HRESULT MoveWholeTowardsEnd(SPassState& pass, const Item& file, double progressTarget);

}  // namespace DefragVolumeSinglePassHelper
