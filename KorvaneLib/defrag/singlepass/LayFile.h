#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

// Lays the file in one piece from the start cluster on, going round only what can't be pushed aside. On success endLcn
// is the cluster after the file's last.
HRESULT LayFileAt(SPassState& pass, const Item& item, int64_t startLcn, double progressTarget, int64_t& endLcn);

}  // namespace DefragVolumeSinglePassHelper
