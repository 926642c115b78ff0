#pragma once

#include <memory>

#include "KorvaneLib/status/Status.h"

class CVolume;
class _SExecutionContext;

namespace CAnalysis {

// Fills the volume's file collection and its list of fragmented files, which takes in fragmented folders only with
// listFolderEntries. Every status goes out under the given type. False when the run was stopped or the volume can't be
// understood; any other failure is reported and then thrown.
bool AnalyzeVolume(const std::shared_ptr<CVolume>& volume, EOperationType type, const _SExecutionContext& context,
                   bool listFolderEntries);

}  // namespace CAnalysis
