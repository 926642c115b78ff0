#include <algorithm>
#include <mutex>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/Defragmentation.h"
#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/RunStart.h"
#include "KorvaneLib/defrag/classic/DefragmentFile.h"
#include "KorvaneLib/defrag/classic/FreeSpacePass.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/VolumeWalk.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/ScopeExit.h"

namespace CDefragmentation {
namespace {

constexpr EOperationType kType = EOperationType::Defrag;

class CClassicWalk {
public:
    CClassicWalk(SDefragContext& run, SMoveContext& context) : run_(run), context_(context) {}

    // False when the walk ended early. A folder that the analysis left where it is, as its chain is damaged, is not
    // entered either: what it lists may lie in other files' clusters, or lead back into itself.
    bool Run() {
        return EnumerateVolumeFiles<const Item*>(
            GetDrivePath(context_.volume.GetLetter()), nullptr,
            [this](const SFolderEntry& entry, const Item* folder, const Item*& item) {
                return DefragmentVolumeEnumerator(entry, folder, item);
            },
            [this](const SFolderEntry& entry, const Item*) { return !context_.volume.IsDamagedFile(entry.path); });
    }

private:
    using Item = CDefragFileList::SItem;
    static constexpr const char* kLogFunction = "CDefragmentation::DefragmentVolumeEnumerator";

    bool DefragmentVolumeEnumerator(const SFolderEntry& entry, const Item* folder, const Item*& item) {
        if (!context_.MayGoOn()) {
            LOG(1, L"Aborting...");
            return false;
        }
        LOG(1, L"Defrag of file: %s", entry.path);
        const int64_t clusters = Measure(entry.path);
        if (run_.foldersOnly && !entry.IsFolder()) {
            CountProcessed(clusters, entry.path);
            LOG(1, L"Returning 0x%X", true);
            return true;
        }

        COpenFile file(context_.volume, entry.path);
        double progress = ProgressAfter(0);
        const HRESULT result = DefragmentFile(run_, context_, file, {progress, ProgressAfter(clusters)});
        if (result == E_ABORT)
            return false;
        CountProcessed(clusters, entry.path);

        if (run_.buildFileList && result != kFileLeftAlone) {
            item = Record(entry, folder, SUCCEEDED(result) ? file.Extents() : ExtentList{});
            if (!item) {
                context_.reporter.Report(kType, EOperationState::Failed);
                return false;
            }
        }
        LOG(1, L"Returning %d with result=0x%X", true, result);
        return true;
    }

    int64_t Measure(const std::wstring& path) const {
        ExtentList extents;
        const FileHandle file = OpenFileForQuery(path);
        context_.volume.NoteFileCallResult(file ? ReloadFileLocation(file.Get(), extents, context_.volume)
                                                : LastErrorResult());
        return extents.AllocatedClusters();
    }

    const Item* Record(const SFolderEntry& entry, const Item* folder, const ExtentList& extents) {
        if (extents.empty())
            return run_.fileList.AddNewItem(folder, entry.Name(), 0, 0);
        return run_.fileList.AddNewItem(folder, entry.Name(), extents.front().lcn, extents.VirtualClusters());
    }

    void CountProcessed(int64_t clusters, const std::wstring& path) {
        run_.processedClusters += clusters;
        context_.reporter.ReportProgress(kType, ProgressAfter(0), path);
    }

    double ProgressAfter(int64_t clusters) const { return context_.ShareOfUsed(run_.processedClusters + clusters); }

    SDefragContext& run_;
    SMoveContext& context_;
};

bool WalkAndCloseGaps(CVolume& volume, SDefragContext& run) {
    PrepareVolume(volume, "CDefragmentation::DefragVolume");
    const bool hasPathLists = !run.pathListA.empty() || !run.pathListB.empty();
    run.fileList.driveLetter = volume.GetLetter();
    run.buildFileList = run.freeSpacePass || hasPathLists;
    run.defragmentedCount = run.failedCount = 0;

    SMoveContext context(volume, *run.statusReporter);
    context.reporter.Report(kType, EOperationState::Started);
    if (!CClassicWalk(run, context).Run())
        return false;
    // Before a free-space pass the drive's work is not done yet: a finished record now would tell the front ends, and
    // whoever waits to shut the computer down, that the run is over while the pass still moves data. The run's last
    // record says how it ended.
    if (!run.freeSpacePass)
        context.reporter.Report(kType, EOperationState::Finished);
    for (const auto* list : {&run.pathListA, &run.pathListB}) {
        if (!list->empty())
            volume.ReloadMap();
    }
    if (!run.freeSpacePass || FAILED(volume.ReloadMap()))
        return true;
    return SUCCEEDED(DefragmentFreeSpace(context, run.fileList));
}

}  // namespace

bool DefragVolume(std::shared_ptr<CVolume> volume, SDefragContext& run, _SExecutionContext& context) {
    LOG_SCOPE();
    ThrowIf(!volume, E_POINTER);
    LOG(1, L"Defrag started for volume %c:", volume->GetLetter());
    const std::lock_guard lock(volume->OperationLock());
    const Wow64FsRedirectorDisabler noRedirection;
    run.statusReporter = std::make_shared<CStatusReporter>(context, volume);

    // Only whole files can fill the gaps, so the free-space pass lifts the limits for its run.
    const ScopeExit restoreLimits([&run, maxClusters = run.maxFileClusters, minDensity = run.minFragmentDensity] {
        run.maxFileClusters = maxClusters;
        run.minFragmentDensity = minDensity;
    });
    if (run.freeSpacePass)
        run.maxFileClusters = run.minFragmentDensity = 0;

    const bool reachedEnd = ReportingExceptions(LOG_FUNCTION_NAME, *run.statusReporter, kType,
                                                [&] { return WalkAndCloseGaps(*volume, run); });
    const bool finished = ReportEnd(*run.statusReporter, kType, reachedEnd, run.ResultDetail());
    LOG(1, L"Defrag for volume %c: finished with status: 0x%08x. Defragmented: %d, Failed: %d.", volume->GetLetter(),
        finished, run.defragmentedCount, run.failedCount);
    return finished;
}

}  // namespace CDefragmentation
