#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

// Lays a large file from its end, downwards from the back cursor, which follows it past what can't be pushed aside. A
// compressed or sparse file goes in whole units. The skip cluster becomes the one below the file; after a failure, the
// one below the last intruder met, if there was any.
HRESULT ReverseLayFileAt(SPassState& pass, const Item& item, double progressTarget, int64_t& skipLcn);

}  // namespace DefragVolumeSinglePassHelper
