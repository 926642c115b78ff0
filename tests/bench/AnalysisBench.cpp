// Prints figures as lines of a name and a number, for bench_analysis.py.
//   AnalysisBench analyze D   the analysis of a drive
//   AnalysisBench map         opening and summarising a memory drive of 2^30 clusters

#include <windows.h>
#include <psapi.h>

#include <bit>
#include <random>
#include <string_view>
#include <vector>

#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/bench/Figures.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Volumes.h"

namespace {

constexpr int64_t kHugeVolume = int64_t{1} << 30;
constexpr size_t kMapBlocks = 10'000;

double PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.PeakWorkingSetSize);
}

int MeasureAnalysis(wchar_t letter) {
    const auto volume = MakeVolume(letter);
    const CStopwatch stopwatch;
    const bool analyzed = CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false);
    PrintFigure("seconds", stopwatch.GetElapsedSeconds());
    PrintFigure("peak_bytes", PeakMemory());
    PrintFigure("items", static_cast<double>(volume->GetFileCollection().Items().size()));
    return analyzed ? 0 : 1;
}

void MeasurePlainCount() {
    std::vector<uint64_t> bitmap(kHugeVolume / 64);
    std::ranges::generate(bitmap, std::mt19937_64{});
    const CStopwatch stopwatch;
    int64_t bits = 0;
    for (const uint64_t word : bitmap)
        bits += std::popcount(word);
    PrintFigure("count_seconds", stopwatch.GetElapsedSeconds());
    PrintFigure("bits", static_cast<double>(bits));
}

int MeasureMap() {
    const Rig::CMemoryDrive drive(L'D', Rig::AgedLayout({.files = 20'000, .clusters = kHugeVolume}));
    const double memoryBefore = PeakMemory();
    const auto volume = OpenVolume(L'D');
    volume->CreateFragmentedClusterMap();
    PrintFigure("opening_bytes", PeakMemory() - memoryBefore);

    CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false);
    std::vector<CDriveMapBlockInfo> blocks(kMapBlocks);
    const CStopwatch stopwatch;
    volume->UpdateDriveMap(blocks);
    PrintFigure("summary_seconds", stopwatch.GetElapsedSeconds());
    MeasurePlainCount();
    return 0;
}

}  // namespace

int wmain(int, wchar_t** arguments) {
    return std::wstring_view{arguments[1]} == L"map" ? MeasureMap() : MeasureAnalysis(arguments[2][0]);
}
