#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/singlepass/PassState.h"

namespace DefragVolumeSinglePassHelper {

void PrepareLargeFilesLayoutData(SPassState& pass);

// Lays the large file below those at the end of the volume if the room there holds it, and closes the gap above the
// next large file. A file that was laid or failed is left alone from then on. S_FALSE when the file doesn't fit and
// trying again would be no use.
HRESULT AppendFileToEnd(SPassState& pass, const Item& file);

}  // namespace DefragVolumeSinglePassHelper
