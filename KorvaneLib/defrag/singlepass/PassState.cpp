#include "KorvaneLib/defrag/singlepass/PassState.h"

#include <algorithm>
#include <iterator>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/move/MoveFilePart.h"

namespace DefragVolumeSinglePassHelper {
namespace {

bool IsSamePlace(const Fragment& fragment, const SFileFragment& extent) {
    return extent == SFileFragment{fragment.lcn, fragment.count, fragment.virtualLength};
}

void LogLanding(const FileCollection& collection, COpenFile& file, int64_t vcn, int64_t targetLcn,
                const char* logName) {
    const Fragment* piece = collection.FindFragmentByVcn(*file.FindItem(), vcn);
    if (!piece)
        return;
    if (piece->Contains(targetLcn)) {
        LOG_AS(logName, 3,
               L"Found proper fragment vcn:%I64d for file \"%s\" (start at %I64d, %I64d, %I64d), currentLcn: %I64d",
               vcn, file.Path(), piece->lcn, piece->vcn, piece->count, targetLcn);
    } else {
        // A piece that doesn't hold the target may well be the file's last.
        const Fragment* next = collection.FindFragmentByVcn(*piece->owner, piece->EndVcn());
        const Fragment none{.lcn = -1, .vcn = -1, .count = 0};
        if (!next || next == piece)
            next = &none;
        LOG_AS(logName, 3,
               L"Found fragment vcn:%I64d (start at %I64d, %I64d, %I64d), but it doesn't correspond to lcn:%I64d. "
               L"(next fragment %I64d, %I64d, %I64d)",
               vcn, piece->lcn, piece->vcn, piece->count, targetLcn, next->lcn, next->vcn, next->count);
    }
}

}  // namespace

SPassState::SPassState(SMoveContext& context, const SAdditionalDefragParameters& parameters)
    : context(context), files(context, parameters) {}

HRESULT SPassState::OpenToLay(const Item& item, COpenFile& file, const char* logName) {
    if (const HRESULT result = OpenAndLocate(file, logName); FAILED(result))
        return result;
    if (!std::ranges::equal(collection.FragmentsOf(item), file.Extents(), IsSamePlace))
        files.Changing(item, [&] { collection.UpdateFragments(item, file.Extents()); });
    if (!file.Extents().empty())
        return S_OK;
    LOG_AS(logName, 1, L"File \"%s\" has no fragments data.", file.Path());
    return E_INVALIDARG;
}

HRESULT SPassState::MoveFileRegionWithMarking(COpenFile& file, const SFilePart& part, int64_t targetLcn,
                                              double progressTarget) {
    constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::MoveFileRegionWithMarking";
    LOG(3, L"Moving file \"%s\" vcn: %I64d:%I64d to %I64d.", file.Path(), part.vcn, part.length, targetLcn);
    HRESULT result = S_OK;
    files.Changing(*file.FindItem(), [&] {
        result = CDefragmentation::MoveFilePart(context, file, part, targetLcn,
                                                {progress, std::max(progress, progressTarget)});
    });
    if (result == kDiskFull && freeSpace.FindFit(1, {0, clusterCount}, EDirection::Down).IsEmpty())
        ranOutOfRoom = true;
    return result;
}

HRESULT SPassState::LayPart(COpenFile& file, const SFilePart& part, int64_t targetLcn, double progressTarget,
                            const char* logName) {
    const HRESULT result = MoveFileRegionWithMarking(file, part, targetLcn, progressTarget);
    if (result == E_ABORT || !file.Extents().IsLoaded())
        return result;
    if (freeSpace.IsRangeFree({targetLcn, targetLcn + part.clusters})) {
        LOG_AS(logName, 1,
               L"MoveFileRegionWithMarking for file \"%s\" to %I64d, %I64d, %I64d finished (hr=0x%08x). "
               L"Destination block is still free. Aborting.",
               file.Path(), targetLcn, part.vcn, part.length, result);
        return FAILED(result) ? result : E_FAIL;
    }
    LOG_AS(logName, 1,
           L"MoveFileRegionWithMarking for file \"%s\" to %I64d, %I64d, %I64d finished (hr=0x%08x). "
           L"Destination block is not free.",
           file.Path(), targetLcn, part.vcn, part.length, result);
    if (Logger::IsEnabled(3))
        LogLanding(collection, file, part.vcn, targetLcn, logName);
    return FAILED(result) ? S_FALSE : S_OK;
}

const Fragment* SPassState::FindPiece(const Item& file, int64_t vcn, const char* logName) const {
    const Fragment* piece = collection.FindFragmentByVcn(file, vcn);
    if (!piece)
        LOG_AS(logName, 1, L"Cannot find Vcn:%I64d fragment for file \"%s\".", vcn, GetFilePath(context.volume, file));
    return piece;
}

int64_t SPassState::CountUnknownClusters(int64_t lcn, EDirection direction) const {
    const auto& byLcn = collection.ByLcn();
    const auto above = byLcn.upper_bound(lcn);
    const SClusterRange unowned = direction == EDirection::Up
                                      ? SClusterRange{lcn, above == byLcn.end() ? clusterCount : above->lcn}
                                      : SClusterRange{above == byLcn.begin() ? 0 : std::prev(above)->EndLcn(), lcn + 1};
    return freeSpace.RunLength(EClusterState::Used, unowned, direction);
}

std::optional<int64_t> SPassState::UsedObstacleAtOrBelow(int64_t lcn) {
    for (auto obstacle = files.Obstacles().AtOrBelow(lcn); obstacle > currentFrontLcn;
         obstacle = files.Obstacles().AtOrBelow(lcn)) {
        const int64_t freed = freeSpace.SkipFreeClusters({currentFrontLcn + 1, *obstacle + 1}, EDirection::Down);
        if (freed == 0)
            return obstacle;
        lcn = *obstacle - freed;
    }
    return std::nullopt;
}

bool SPassState::MayGoOn(const char* logName) const {
    if (context.MayGoOn())
        return true;
    LOG_AS(logName, 1, L"Aborting at (%I64d) cluster...", currentFrontLcn);
    return false;
}

void SPassState::ReportSinglePassProgress() {
    if (processedClusters <= context.volume.GetUsedClusters())
        progress = std::max(progress, context.ShareOfUsed(processedClusters));
    ReportProgressNowAndThen(context.reporter, EOperationType::Defrag, progress);
}

double SPassState::ComputeTargetProgress(const Item& file) const {
    return std::min(progress + context.ShareOfUsed(file.allocatedClusters), 1.0);
}

}  // namespace DefragVolumeSinglePassHelper
