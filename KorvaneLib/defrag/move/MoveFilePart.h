#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/defrag/move/OpenFile.h"

namespace CDefragmentation {

// Every change to a volume goes through here. It announces the move and makes it, and whatever came of it brings the
// file's location, the free-space map and the volume's own records up to date.
HRESULT MoveFilePart(SMoveContext& context, COpenFile& file, const SFilePart& part, int64_t targetLcn,
                     SProgress progress);

}  // namespace CDefragmentation
