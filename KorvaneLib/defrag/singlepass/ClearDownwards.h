#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/singlepass/Intruders.h"

namespace DefragVolumeSinglePassHelper {

// Pushes the intruders out of the range, from its end down, for a large file. The skip cluster becomes the one below
// the last intruder met. E_ACCESSDENIED or E_INVALIDARG say that this intruder won't go and left too little room.
HRESULT MakeFreeSpaceUsingZones(SPassState& pass, const SLaidFile& laid, const SClusterRange& range, int64_t& skipLcn);

}  // namespace DefragVolumeSinglePassHelper
