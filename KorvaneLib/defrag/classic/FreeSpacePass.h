#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/classic/DefragFileList.h"
#include "KorvaneLib/defrag/move/MoveContext.h"

namespace CDefragmentation {

// Closes the gaps from the front of the volume with the listed files from further up. S_OK, or E_ABORT.
HRESULT DefragmentFreeSpace(SMoveContext& context, CDefragFileList& files);

}  // namespace CDefragmentation
