#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/singlepass/Intruders.h"

namespace DefragVolumeSinglePassHelper {

// Pushes the intruders out of the range, from its start up to the first that won't go, for a file that will end at
// destinationEnd. Fails only with E_ABORT, or with kNoFreeBlock when an intruder has nowhere to go whole, and the file
// can't be laid there.
HRESULT MakeFreeSpace(SPassState& pass, const SLaidFile& laid, const SClusterRange& range, int64_t destinationEnd);

}  // namespace DefragVolumeSinglePassHelper
