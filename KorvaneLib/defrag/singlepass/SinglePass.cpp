#include <mutex>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "KorvaneLib/defrag/Defragmentation.h"
#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/RunStart.h"
#include "KorvaneLib/defrag/classic/DefragmentFile.h"
#include "KorvaneLib/defrag/quick/QuickDefrag.h"
#include "KorvaneLib/defrag/singlepass/FillGap.h"
#include "KorvaneLib/defrag/singlepass/LargeFiles.h"
#include "KorvaneLib/defrag/singlepass/RoomForWhole.h"
#include "KorvaneLib/volume/MetadataCheck.h"

namespace DefragVolumeSinglePassHelper {
namespace {

constexpr EOperationType kType = EOperationType::Defrag;
constexpr const char* kWalk = "DefragVolumeSinglePassHelper::DefragInternal";

void StepOver(SPassState& pass, const Fragment& fragment) {
    pass.currentFrontLcn = fragment.EndLcn();
    pass.processedClusters += fragment.count;
}

// For a movable file that begins at the front cursor. The fragment is a copy because a move ends the collection's.
HRESULT HandleFileAtFront(SPassState& pass, const Fragment first) {
    constexpr const char* kLogFunction = kWalk;
    const Item& file = *first.owner;
    HRESULT result = S_FALSE;
    if (pass.files.IsLarge(file))
        result = AppendFileToEnd(pass, file);
    else if (file.fragmentCount > 1)
        result = LayAtFront(pass, file);
    else
        LOG(2, L"Skipping whole file %s at lcn: %I64d, length: %I64d", file.GetFullPath(), first.lcn, first.count);

    if (result == S_OK || EndsThePass(result))
        return result;
    // A file with no room here stays movable and may yet be laid elsewhere.
    if (FAILED(result) && !pass.files.IsMovable(file)) {
        LOG(3, L"Marking file %s as unmovable.", file.GetFullPath());
        LOG(2, L"LayFileAt failed, skipping fragment");
    }
    StepOver(pass, first);
    return S_OK;
}

// S_FALSE when no movable file is left.
HRESULT Step(SPassState& pass) {
    constexpr const char* kLogFunction = kWalk;
    pass.ReportSinglePassProgress();
    if (!pass.MayGoOn(kLogFunction))
        return E_ABORT;
    LOG(3, L"Processing cluster %I64d", pass.currentFrontLcn);

    const Fragment* fragment = pass.collection.FindFragmentAt(pass.currentFrontLcn);
    if (fragment && !pass.files.IsMovable(*fragment->owner)) {
        LOG(1, L"Skipping fragment of unmovable file: %s", fragment->owner->GetFullPath());
        StepOver(pass, *fragment);
        return S_OK;
    }
    return fragment && fragment->vcn == 0 ? HandleFileAtFront(pass, *fragment) : FillGap(pass);
}

HRESULT Walk(SPassState& pass) {
    constexpr const char* kLogFunction = kWalk;
    HRESULT result = S_OK;
    while (result == S_OK && pass.currentFrontLcn < pass.currentBackLcn)
        result = Step(pass);
    if (FAILED(result))
        return result;

    if (pass.currentFrontLcn < pass.currentBackLcn) {
        LOG(1, L"There are no movable files left. Finishing at: %I64d, clusters: %I64d", pass.currentFrontLcn,
            pass.clusterCount);
    } else {
        LOG(1, L"Reached currentBackLcn at %I64d, clusters: %I64d", pass.currentFrontLcn, pass.clusterCount);
    }
    return S_OK;
}

bool IsRemaining(const SPassState& pass, const Item& file) {
    return file.fragmentCount > 1 && pass.files.IsMovable(file);
}

// The movable files in pieces, and the large files that had to be laid round something at the end.
std::vector<const Item*> FindRemainingFiles(const SPassState& pass) {
    constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::DefragRemainingFilesUsingOldMethod";
    LOG(2, L"Searching for remaining fragmented files.");
    std::vector<const Item*> files;
    for (const Fragment& fragment : pass.collection.ByOwner()) {
        const Item& file = *fragment.owner;
        if (fragment.vcn == 0 && IsRemaining(pass, file)) {
            LOG(3, L"Found fragmented file (\"%s\", %I64d, %I64d, %I64d).", GetFilePath(pass.context.volume, file),
                fragment.lcn, fragment.vcn, fragment.count);
            files.push_back(&file);
        }
    }
    for (const Item* file : pass.laidAtEnd) {
        if (file->fragmentCount > 1 && !IsRemaining(pass, *file))
            files.push_back(file);
    }
    LOG(2, L"Found %d fragmented files.", files.size());
    return files;
}

// The files that had to be laid round an obstacle get a place in the free space behind all the others; a large one,
// when the large files are kept apart, as near the end as it goes whole.
HRESULT DefragRemainingFilesUsingOldMethod(SPassState& pass) {
    const std::vector<const Item*> files = FindRemainingFiles(pass);
    SDefragContext run;
    const double start = pass.progress;
    for (size_t i = 0; i < files.size(); ++i) {
        const double end = start + static_cast<double>(i + 1) * (1 - start) / static_cast<double>(files.size());
        const Item& file = *files[i];
        const HRESULT result = pass.zones && pass.files.IsLarge(file)
                                   ? MoveWholeTowardsEnd(pass, file, end)
                                   : CDefragmentation::DefragmentItem(run, pass.context, file, {pass.progress, end});
        if (result == E_ABORT)
            return E_ABORT;
    }
    return S_OK;
}

HRESULT DefragInternal(SMoveContext& context, const SAdditionalDefragParameters& parameters) {
    const bool keepsLargeFilesApart = parameters.mode == EDefragMode::LargeFilesToEnd;
    ThrowIfMetadataIsShownFree(context.volume);
    SPassState pass(context, parameters);
    if (keepsLargeFilesApart)
        PrepareLargeFilesLayoutData(pass);
    HRESULT result = Walk(pass);
    // A file left laid round an obstacle, where there is room for it whole, is work not done, whatever the mode.
    if (SUCCEEDED(result))
        result = DefragRemainingFilesUsingOldMethod(pass);
    if (SUCCEEDED(result) && pass.context.refusedMoves > 0)
        result = MakeWholeWhereRoomAllows(pass);
    pass.collection.Dump();
    return SUCCEEDED(result) && pass.ranOutOfRoom ? kDiskFull : result;
}

HRESULT Defrag(SMoveContext& context, const SAdditionalDefragParameters& parameters) {
    context.reporter.Report(kType, EOperationState::Started);
    if (parameters.mode != EDefragMode::SinglePass && parameters.mode != EDefragMode::LargeFilesToEnd)
        return ReportEnd(context.reporter, kType, true) ? S_OK : E_ABORT;
    const bool reachedEnd = ReportingExceptions("DefragVolumeSinglePassHelper::Defrag", context.reporter, kType, [&] {
        const HRESULT result = DefragInternal(context, parameters);
        LOG_AS("DefragVolumeSinglePassHelper::Defrag", 1,
               L"DefragVolumeSinglePass for volume %c: finished with status: 0x%08x.", context.volume.GetLetter(),
               result);
        ThrowIf(FAILED(result) && result != E_ABORT, result);
        return SUCCEEDED(result);
    });
    return ReportEnd(context.reporter, kType, reachedEnd) ? S_OK : E_ABORT;
}

}  // namespace
}  // namespace DefragVolumeSinglePassHelper

bool CDefragmentation::DefragVolumeSinglePass(std::shared_ptr<CVolume> volume, _SExecutionContext& context,
                                              SAdditionalDefragParameters parameters, SPriorAnalysis analysis) {
    LOG_SCOPE();
    ThrowIf(!volume, E_POINTER);
    const std::lock_guard lock(volume->OperationLock());
    const Wow64FsRedirectorDisabler noRedirection;
    if (const HRESULT analyzed = EnsureAnalyzed(volume, context, analysis, LOG_FUNCTION_NAME); analyzed != S_OK)
        return SUCCEEDED(analyzed);

    CStatusReporter reporter(context, volume);
    SMoveContext moveContext(*volume, reporter);
    return SUCCEEDED(parameters.mode == EDefragMode::QuickDefrag
                         ? QuickDefrag(moveContext, parameters).Run()
                         : DefragVolumeSinglePassHelper::Defrag(moveContext, parameters));
}
