#pragma once

struct SAnalysisRun;

namespace CAnalysis {

// Walks the folders and asks the file system about every entry.
bool AnalyzeFatVolume(SAnalysisRun& run);

}  // namespace CAnalysis
