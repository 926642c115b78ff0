#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

// Lays a file that is still in pieces whole where the fewest clusters of other files lie in its way, and pushes them
// aside. A file that would not move keeps the place that the walk meant for others, and this is how they find room all
// the same: kNoFreeBlock when no such place holds nothing that can't make way and leaves room enough for what is
// pushed.
HRESULT LayWhereRoomCanBeMade(SPassState& pass, const Item& file, double progressTarget);

}  // namespace DefragVolumeSinglePassHelper
