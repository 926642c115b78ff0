#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/defrag/move/OpenFile.h"

// Ways to defragment one located file into the free space as it is, without touching another file. They return
// kNoFreeBlock when there is no room, and kStillFragmented when the file has moved but isn't in one piece.
namespace CDefragmentation {

// FAT and exFAT keep a folder's first cluster where it is, so such a folder moves only from its second extent on.
bool KeepsFirstExtent(const SMoveContext& context, const COpenFile& file);

HRESULT MoveFileTo(SMoveContext& context, COpenFile& file, int64_t targetLcn, SProgress progress);

// Into the lowest block that holds the whole file and ends at or below maxLcn.
HRESULT MoveFileW(SMoveContext& context, COpenFile& file, int64_t maxLcn, SProgress progress);

// Into the lowest block that lies below the file.
HRESULT MoveFileDown(SMoveContext& context, COpenFile& file, SProgress progress);

// Joins as many consecutive extents as fit into the largest free blocks.
HRESULT PartialDefragmentFile(SMoveContext& context, COpenFile& file, SProgress progress);

}  // namespace CDefragmentation
