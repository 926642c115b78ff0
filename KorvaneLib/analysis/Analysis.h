#pragma once

#include <cstdint>
#include <memory>

class CVolume;
struct _SExecutionContext;
enum class EOperationType : int32_t;

namespace CAnalysis {

// Fills the volume's file collection and its list of fragmented files, which takes in fragmented folders only with
// listFolderEntries. Every status goes out under the given type. False when the run was stopped or the volume can't be
// understood; any other failure is reported and then thrown.
bool AnalyzeVolume(const std::shared_ptr<CVolume>& volume, EOperationType type, _SExecutionContext& context,
                   bool listFolderEntries);

}  // namespace CAnalysis
