#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

// For a front cursor at which no file begins: lays the file there that fits best, or moves the cursor on. Fails only
// with what ends the pass; S_FALSE says that no movable file is left.
HRESULT FillGap(SPassState& pass);

// Lays the file at the front cursor, which then stands behind it. A file that fails is left alone from then on.
HRESULT LayAtFront(SPassState& pass, const Item& file);

}  // namespace DefragVolumeSinglePassHelper
