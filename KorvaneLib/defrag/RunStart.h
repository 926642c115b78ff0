#pragma once

#include <windows.h>

#include <memory>

#include "KorvaneLib/defrag/Defragmentation.h"

namespace CDefragmentation {

// For the runs that work from the volume's file collection. S_FALSE when the volume isn't analysed and no analysis was
// asked for; E_FAIL when the analysis failed or was stopped.
// Logs under the run's name.
HRESULT EnsureAnalyzed(const std::shared_ptr<CVolume>& volume, _SExecutionContext& context, SPriorAnalysis analysis,
                       const char* logName);

// For the runs that ask the file system about each file: opens the volume and reads its map afresh, or throws; it
// throws too for a volume whose bitmap shows its own metadata as free.
void PrepareVolume(CVolume& volume, const char* logName);

}  // namespace CDefragmentation
