// ExFatBench FILES [METHOD]: analyses an aged exFAT memory drive with that many files, then runs each defragmentation
// method, or the named one, on a drive of its own, and prints figures as lines of a name and a number for
// bench_exfat.py.

#include <windows.h>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "WinKit/Text.h"
#include "tests/KorvaneLib/defrag/Methods.h"
#include "tests/bench/Figures.h"
#include "tests/rig/MemoryDrive.h"

#include <string>

namespace {

constexpr int64_t kClustersPerFile = 20;

// With the clusters above, about one file in a hundred is large.
const SAdditionalDefragParameters kParameters{.largeFileMinSizeMB = 1};

Rig::SLayout AgedExFat(int files) {
    Rig::SLayout layout = Rig::AgedLayout({.files = files, .clusters = files * kClustersPerFile});
    layout.fileSystem = Rig::EFileSystem::ExFat;
    return layout;
}

// The analysis as a user starts it: the file system asked about every file, and the fragments indexed.
bool MeasureAnalysis(const Rig::SLayout& layout) {
    const Rig::CMemoryDrive drive(L'D', layout);
    const auto volume = VolumeToDefragment(L'D');
    const CStopwatch stopwatch;
    const bool analyzed = CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false);
    PrintFigure("analysis/seconds", stopwatch.GetElapsedSeconds());
    PrintFigure("analysis/fragmented", static_cast<double>(volume->GetFragmentationStats().files));
    return analyzed;
}

bool MeasureMethod(EMethod method, const char* name, const Rig::SLayout& layout) {
    const Rig::CMemoryDrive drive(L'D', layout);
    const auto volume = VolumeToDefragment(L'D');
    _SExecutionContext context;
    if (!CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context, false))
        return false;
    int64_t moves = 0;
    volume->MoveFinishedSignal.Connect([&](int32_t) { ++moves; });

    const CStopwatch stopwatch;
    const bool finished = RunMethod(method, volume, context, kParameters);
    PrintFigure((std::string(name) + "/seconds").c_str(), stopwatch.GetElapsedSeconds());
    PrintFigure((std::string(name) + "/moves").c_str(), static_cast<double>(moves));
    return finished;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    Logger::InstallCrashHandler(0, false);  // no log, as in a run without /debug
    const Rig::SLayout layout = AgedExFat(std::stoi(arguments[1]));
    if (!MeasureAnalysis(layout))
        return 1;
    for (const auto& [method, name] : kMethods) {
        if ((count < 3 || Narrow(arguments[2]) == name) && !MeasureMethod(method, name, layout))
            return 1;
    }
    return 0;
}
