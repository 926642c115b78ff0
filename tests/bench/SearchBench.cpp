// Analyses drive D, searches it for everything and saves some of the hits, for bench_search.py.

#include <windows.h>
#include <malloc.h>

#include <memory>

#include "KorvaneGUI/filelists/FileListExport.h"
#include "KorvaneGUI/filelists/search/FileSearcher.h"
#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeManagerBase.h"
#include "tests/bench/Figures.h"

namespace {

constexpr size_t kExportedRows = 100'000;

// The working set would hide whatever fits into the memory that the analysis has given back.
double MemoryInUse() {
    const auto heap = reinterpret_cast<HANDLE>(::_get_heap_handle());
    double bytes = 0;
    ::HeapLock(heap);
    for (PROCESS_HEAP_ENTRY block{}; ::HeapWalk(heap, &block);)
        bytes += block.wFlags & PROCESS_HEAP_ENTRY_BUSY ? block.cbData + block.cbOverhead : 0;
    ::HeapUnlock(heap);
    return bytes;
}

// Like the results page, this keeps the newest results and puts each set in order as it arrives.
FragmentedFiles MeasureSearch(const std::shared_ptr<CVolumeNavigator>& navigator) {
    CFileSearcher searcher;
    std::shared_ptr<SSearchResultsContainer> results;
    FragmentedFiles rows;
    bool finished = false;
    CConnections connections;
    connections += searcher.SearchResultsSignal.Connect([&](int, const auto& newest) {
        results = newest;
        rows = results->InOrder(ESearchOrder::ByFragments);
    });
    connections += navigator->LongTaskFinishedSignal.Connect([&](HRESULT) { finished = true; });
    searcher.Initialize(navigator);

    const double memoryBefore = MemoryInUse();
    const CStopwatch stopwatch;
    searcher.Search({.nameOn = true, .fragmentsOn = false, .nameMask = L"*"});
    for (MSG message; !finished && ::GetMessageW(&message, nullptr, 0, 0);)
        ::DispatchMessageW(&message);
    PrintFigure("search_seconds", stopwatch.GetElapsedSeconds());
    PrintFigure("bytes", MemoryInUse() - memoryBefore);
    PrintFigure("hits", static_cast<double>(rows.size()));
    return rows;
}

void MeasureExport(FragmentedFiles rows, const CVolume& volume) {
    rows.resize(kExportedRows);
    const CStopwatch stopwatch;
    FileListReportWriter(L"C:\\list.txt", std::move(rows), volume.GetProperties()).Write();
    PrintFigure("export_seconds", stopwatch.GetElapsedSeconds());
}

}  // namespace

int wmain() {
    const auto manager = std::make_shared<CVolumeManagerBase>();
    manager->RebuildVolumesMap(1 << (L'D' - L'A'), 0);
    const auto navigator = std::make_shared<CVolumeNavigator>();
    navigator->Initialize(MakeDispatcher(std::make_shared<CMessageMethodMarshaler>()), manager);
    const auto volume = navigator->GetVolume(L'D');
    if (!CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false))
        return 1;
    navigator->SelectVolume(L'D');
    MeasureExport(MeasureSearch(navigator), *volume);
    navigator->Shutdown();
    return 0;
}
