// Fills, sorts and selects a file list, for bench_filelists.py.

#include <windows.h>

#include <algorithm>
#include <memory>
#include <random>

#include "KorvaneGUI/filelists/view/FilesListView.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "tests/bench/Figures.h"

namespace {

constexpr size_t kRows = 100'000;
// About as many as arrive between two merges.
constexpr size_t kBatch = 10'000;

FragmentedFiles MakeRecords(size_t count) {
    std::minstd_rand random;
    FragmentedFiles records(count);
    for (auto& record : records) {
        const auto path = Format(L"D:\\Users\\Documents\\Folder %u\\Report %u.docx", random() % 1000, random());
        record = std::make_shared<CFragmentedFileInfo>(path, random() % 100'000, 2 + random() % 4);
    }
    return records;
}

double SecondsToFill(CFilesListViewImpl& list, size_t rows) {
    const FragmentedFiles records = MakeRecords(rows);
    list.SetRecords({});
    const CStopwatch stopwatch;
    for (auto batch = records.begin(); batch != records.end(); batch += kBatch)
        list.AddRecords({batch, batch + kBatch});
    return stopwatch.GetElapsedSeconds();
}

double SecondsOfSlowestSort(const CFilesListViewImpl& list) {
    float slowest = 0;
    FragmentedFiles rows = list.GetRecords();
    for (const auto column : {EFileColumn::Size, EFileColumn::Name, EFileColumn::Folder, EFileColumn::Fragments}) {
        const CStopwatch stopwatch;
        SortRecords(rows, {column, ESortOrder::Ascending});
        slowest = std::max(slowest, stopwatch.GetElapsedSeconds());
    }
    return slowest;
}

double SecondsToSelectAll(CFilesListViewImpl& list) {
    FragmentedFiles selected;
    const ScopedConnection connection =
        list.SelectionChangedSignal.Connect([&] { selected = list.GetSelectedRecords(); });
    const CStopwatch stopwatch;
    list.Send(WM_KEYDOWN, VK_CONTROL);
    list.Send(WM_KEYDOWN, 'A');
    list.Send(WM_KEYUP, 'A');
    list.Send(WM_KEYUP, VK_CONTROL);
    ThrowIf(selected.size() != kRows, E_UNEXPECTED);
    return stopwatch.GetElapsedSeconds();
}

double SecondsToHighlightFolder(CFilesListViewImpl& list) {
    const CStopwatch stopwatch;
    list.SelectRecords([](const auto& record) { return record.GetFolder().starts_with(L"D:\\Users\\"); });
    return stopwatch.GetElapsedSeconds();
}

}  // namespace

int wmain() {
    ::InitCommonControls();
    CFilesListViewImpl list;
    const CWindowRef parent = CreateControl(WC_STATICW, {.style = WS_POPUP});
    list.SubclassWindow(CreateControl(
        WC_LISTVIEWW, {.parent = parent, .style = WS_CHILD | LVS_REPORT | LVS_OWNERDATA, .bounds = {0, 0, 600, 400}}));
    list.SetSort(kMostFragmentedFirst);
    // The first fill of a process pays for memory that the later ones find ready.
    SecondsToFill(list, 2 * kRows);
    PrintFigure("fill_twice_as_many", SecondsToFill(list, 2 * kRows));
    PrintFigure("fill", SecondsToFill(list, kRows));
    PrintFigure("sort", SecondsOfSlowestSort(list));
    PrintFigure("select_all", SecondsToSelectAll(list));
    PrintFigure("highlight_folder", SecondsToHighlightFolder(list));
    return 0;
}
