#include "KorvaneLib/analysis/Analysis.h"

#include <mutex>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "KorvaneLib/analysis/AnalysisRun.h"
#include "KorvaneLib/analysis/FatAnalysis.h"
#include "KorvaneLib/analysis/ntfs/NtfsAnalysis.h"
#include "KorvaneLib/volume/MetadataCheck.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Error.h"
#include "WinKit/ScopeExit.h"

namespace CAnalysis {
namespace {

void PrepareVolume(CVolume& volume) {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeVolume";
    const CStopwatch stopwatch;
    volume.Initialize();
    volume.CreateFragmentedClusterMap();
    // Raw reads see only what has reached the disk.
    if (const HRESULT result = FlushVolume(volume.GetLetter()); FAILED(result))
        LOG(1, L"Flushing volume %C: failed with error code 0x%08x.", volume.GetLetter(), result);
    else
        LOG(1, L"Volume %C: flushed.", volume.GetLetter());
    // After a failure the previous count of used clusters still serves to measure progress.
    volume.ReloadMap();
    LOG(1, L"Initialization finished in %.3f seconds.", stopwatch.GetElapsedSeconds());
}

void ForgetAnalysis(CVolume& volume) {
    volume.SetAnalyzed(false);
    volume.ClearFileList();
    volume.ClearFileCollection();
    volume.ClearSpecialFiles();
    volume.ClearDamagedFiles();
}

bool Analyze(SAnalysisRun& run) {
    constexpr const char* kLogFunction = "CAnalysis::AnalyzeVolume";
    const ScopeExit releaseMap([&] { run.volume.ReleaseFragmentedClusterMap(); });
    PrepareVolume(run.volume);

    const CStopwatch stopwatch;
    ForgetAnalysis(run.volume);
    run.volume.ForgetDriveFault();
    const bool analyzed = run.volume.IsFat() ? AnalyzeFatVolume(run) : AnalyzeNtfsVolume(run);
    LOG(1, L"Analysis of volume %c: finished in %.3f seconds.", run.volume.GetLetter(), stopwatch.GetElapsedSeconds());
    if (analyzed)
        MarkFilesThatShareClusters(run.volume);
    return analyzed;
}

}  // namespace

bool AnalyzeVolume(const std::shared_ptr<CVolume>& volume, EOperationType type, const _SExecutionContext& context,
                   bool listFolderEntries) {
    LOG_SCOPE();
    ThrowIf(!volume, E_POINTER);
    LOG(1, L"Analysis of volume %c: started", volume->GetLetter());

    const std::lock_guard lock(volume->OperationLock());
    const Wow64FsRedirectorDisabler realSystemFolders;
    SAnalysisRun run{*volume, CStatusReporter(context, volume), type, listFolderEntries};
    try {
        return Analyze(run);
    } catch (...) {
        LOG(1, L"Exception caught!");
        run.Report(EOperationState::FailedByException);
        throw;
    }
}

}  // namespace CAnalysis
