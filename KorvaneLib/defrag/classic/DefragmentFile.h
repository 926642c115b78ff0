#pragma once

#include <windows.h>

#include "KorvaneLib/defrag/classic/DefragContext.h"
#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/defrag/move/OpenFile.h"

namespace CDefragmentation {

// Opens one file or folder and moves it whole into free space, or failing that joins what it can of it. The outcome is
// counted in the run's context; the file's extents are loaded afterwards if they could be read.
HRESULT DefragmentFile(SDefragContext& run, SMoveContext& context, COpenFile& file, SProgress progress);

// The same for a file of the volume's collection, which learns where the file is now.
HRESULT DefragmentItem(SDefragContext& run, SMoveContext& context, const FileCollection::Item& item,
                       SProgress progress);

}  // namespace CDefragmentation
