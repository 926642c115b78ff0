#pragma once

struct SAnalysisRun;

namespace CAnalysis {

// Reads the master file table, and asks the file system only about files that it doesn't describe well enough.
bool AnalyzeNtfsVolume(SAnalysisRun& run);

}  // namespace CAnalysis
