// Times the boot-time program's search for the largest free block, and a plain count of the same bitmap's bits.

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KrNative/defrag/FreeSpaceSearch.h"
#include "tests/bench/Figures.h"
#include "tests/rig/MemoryDrive.h"

using Native::CVolumeBitmapCache;

namespace {

constexpr int64_t kClusters = 1 << 30;

// Used and free stretches by turns, each of up to that length.
Rig::Runs RandomStretches(int longest) {
    std::mt19937 random(1);
    Rig::Runs used;
    for (int64_t lcn = 0; lcn + longest < kClusters; lcn = used.back().End() + 1 + random() % longest)
        used.push_back({lcn, 1 + static_cast<int64_t>(random() % longest)});
    return used;
}

std::vector<CVolumeBitmapCache::Word> WholeBitmap(CVolumeBitmapCache& cache) {
    std::vector<CVolumeBitmapCache::Word> words;
    for (int64_t cluster = 0; cluster < kClusters; cluster += CVolumeBitmapCache::kWindowClusters) {
        const auto window = cache.WordsFrom(cluster);
        words.insert(words.end(), window.begin(), window.end());
    }
    return words;
}

}  // namespace

int wmain(int, wchar_t** arguments) {
    const Rig::CMemoryDrive drive(L'D', {.clusters = kClusters, .reserved = RandomStretches(_wtoi(arguments[1]))});
    Native::SVolumeExecutionContext context;
    if (const NTSTATUS status = context.volume.Initialize(L"\\??\\D:"); !NT_SUCCESS(status)) {
        std::fwprintf(stderr, L"The volume did not open: 0x%08lX\n", static_cast<unsigned long>(status));
        return 1;
    }
    const auto words = WholeBitmap(context.bitmap);

    CStopwatch watch;
    int64_t used = 0;
    for (const auto word : words)
        used += std::popcount(word);
    PrintFigure("used", used);
    PrintFigure("count", watch.GetElapsedSeconds());

    watch.Restart();
    PrintFigure("largest", Native::CFreeSpaceSearch(context).Largest().Length());
    PrintFigure("search", watch.GetElapsedSeconds());
    return 0;
}
