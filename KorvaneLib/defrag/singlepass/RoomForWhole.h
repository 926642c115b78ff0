#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

// Lays a file that is still in pieces whole where the fewest clusters of other files lie in its way, and pushes them
// aside. A file that would not move keeps the place that the walk meant for others, and this is how they find room all
// the same: kNoFreeBlock when no such place holds nothing that can't make way and leaves room enough for what is
// pushed.
HRESULT LayWhereRoomCanBeMade(SPassState& pass, const Item& file, double progressTarget);

// The walk lays every file whole when each move goes as planned. A file that refused to move keeps clusters that the
// walk meant for others, and those that it dropped for want of room are given another place, as the room now is. Each
// file laid changes the room for the rest, so they are gone over again while a round lays one.
HRESULT MakeWholeWhereRoomAllows(SPassState& pass);

}  // namespace DefragVolumeSinglePassHelper
