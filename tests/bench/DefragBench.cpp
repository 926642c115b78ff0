// DefragBench FILES [METHOD [PERCENT_FULL SEED]]: runs each method, or the named one, on an aged memory drive with that
// many files, and prints figures as lines of a name and a number for bench_defrag.py.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/status/Status.h"
#include "WinKit/Text.h"
#include "tests/KorvaneLib/defrag/Methods.h"
#include "tests/rig/MemoryDrive.h"

namespace {

constexpr int64_t kClustersPerFile = 20;

// With the clusters above, about one file in a hundred is large.
const SAdditionalDefragParameters kParameters{.largeFileMinSizeMB = 1};

// What the thread has run, which other load on the machine does not lengthen as much as it does the time.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        return static_cast<double>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// A piece of a file that is moved again and again has been given room that it could not keep.
int MostMovesOfOnePiece(const Rig::CMemoryDrive& drive) {
    std::map<std::tuple<std::wstring, int64_t, int64_t>, int> moves;
    int most = 0;
    for (const Rig::SMove& move : drive.Moves())
        most = std::max(most, ++moves[{move.path, move.vcn, move.clusters}]);
    return most;
}

bool Measure(EMethod method, const char* name, const Rig::SLayout& layout) {
    const Rig::CMemoryDrive drive(L'D', layout);
    const auto volume = VolumeToDefragment(L'D');
    _SExecutionContext context;
    if (!CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context, false))
        return false;

    // How many moves there are, and how much of the time passes inside them, tell what grows with the files.
    int64_t moves = 0;
    double movingSeconds = 0;
    CStopwatch move;
    volume->MoveStartedSignal.Connect([&](const SClusterMove&) { move.Restart(); });
    volume->MoveFinishedSignal.Connect([&](int32_t) {
        ++moves;
        movingSeconds += move.GetElapsedSeconds();
    });

    const CStopwatch stopwatch;
    const double cpuBefore = ThreadSeconds();
    const bool finished = RunMethod(method, volume, context, kParameters);
    const double seconds = stopwatch.GetElapsedSeconds();
    std::printf("%s/seconds %f\n", name, seconds);
    std::printf("%s/cpu %f\n", name, ThreadSeconds() - cpuBefore);
    std::printf("%s/moves %f\n", name, static_cast<double>(moves));
    std::printf("%s/moving %f\n", name, seconds > 0 ? movingSeconds / seconds : 0);
    std::printf("%s/moved %f\n", name,
                static_cast<double>(drive.ClustersMoved()) / static_cast<double>(volume->GetUsedClusters()));
    std::printf("%s/most moves of a piece %d\n", name, MostMovesOfOnePiece(drive));
    return finished;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    Logger::InstallCrashHandler(0, false);  // no log, as in a run without /debug
    const int files = std::stoi(arguments[1]);
    Rig::SAging aging{.files = files, .clusters = files * kClustersPerFile};
    if (count > 4) {
        aging.fullPercent = std::stoi(arguments[3]);
        aging.seed = static_cast<uint32_t>(std::stoul(arguments[4]));
    }
    const Rig::SLayout layout = Rig::AgedLayout(aging);
    for (const auto& [method, name] : kMethods) {
        if ((count < 3 || Narrow(arguments[2]) == name) && !Measure(method, name, layout))
            return 1;
    }
    return 0;
}
