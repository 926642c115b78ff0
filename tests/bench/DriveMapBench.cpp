// Analyses drive D and times the drive map's work on it, for bench_drivemap.py.

#include <algorithm>
#include <memory>

#include "KorvaneGUI/drivemap/model/CollectionWalks.h"
#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/drivemap/model/FragmentedFileInfoAdapter.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "tests/bench/Figures.h"
#include "tests/support/Volumes.h"

namespace {

constexpr int kBlocks = 10'000;
constexpr size_t kHighlightedFiles = 1000;

// Spread evenly over the drive's files.
FragmentedFiles PickFiles(const CVolume& volume) {
    const FileCollection& collection = volume.GetFileCollection();
    const size_t stride = collection.ByOwner().size() / kHighlightedFiles;
    FragmentedFiles files;
    for (auto fragment = collection.ByOwner().begin(); files.size() < kHighlightedFiles; std::advance(fragment, stride))
        files.push_back(
            std::make_shared<CFragmentedFileInfoAdapter>(volume.GetLetter(), collection.Share(*fragment->owner)));
    return files;
}

void MeasureRecomputation(const std::shared_ptr<CVolume>& volume) {
    const CEvent highlighted{EReset::Manual};
    CDriveMap map;
    map.BlocksUpdatedSignal.Connect([&](wchar_t) {
        if (const auto blocks = map.GetBlocks();
            blocks && std::ranges::any_of(*blocks, &CDriveMapBlockInfo::highlight1))
            highlighted.Set();
    });
    map.SetBlockCount(kBlocks);
    map.GetSelectionHandler().HighlightFileListFiles(PickFiles(*volume));

    const CStopwatch stopwatch;
    map.SetVolume(volume->GetLetter(), volume);
    highlighted.Wait();
    PrintFigure("recomputation", stopwatch.GetElapsedSeconds());
}

void MeasureCounts(const CVolume& volume) {
    const CStopwatch stopwatch;
    CountFilesPerBlock(volume, kBlocks, [] { return false; });
    PrintFigure("counts", stopwatch.GetElapsedSeconds());
}

}  // namespace

int wmain() {
    const auto volume = MakeVolume(L'D');
    if (!CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false))
        return 1;
    MeasureRecomputation(volume);
    MeasureCounts(*volume);
    return 0;
}
