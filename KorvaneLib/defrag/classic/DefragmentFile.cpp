#include "KorvaneLib/defrag/classic/DefragmentFile.h"

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/move/FileMoves.h"
#include "KorvaneLib/defrag/rules/FileRules.h"
#include "KorvaneLib/volume/VolumeUtils.h"

namespace CDefragmentation {
namespace {

constexpr const char* kLogFunction = "CDefragmentation::DefragmentFile";

bool ReachesIntoMftZone(const CVolume& volume, const COpenFile& file) {
    const SClusterRange zone = volume.GetMftZone();
    for (const SFileFragment& extent : file.Extents()) {
        if (!SClusterRange{extent.lcn, extent.EndLcn()}.ClippedTo(zone).IsEmpty()) {
            LOG(1, L"File \"%s\" has fragment <%I64d, %I64d) in reserved zone <%I64d, %I64d)", file.Path(), extent.lcn,
                extent.EndLcn(), zone.start, zone.end);
            return true;
        }
    }
    return false;
}

bool IsWithinLimits(const SDefragContext& run, const ExtentList& extents) {
    const int64_t clusters = extents.VirtualClusters();
    const bool tooLong = run.maxFileClusters != 0 && clusters > run.maxFileClusters;
    const bool tooFewFragments = run.minFragmentDensity != 0 && clusters != 0 &&
                                 extents.ExtentCount() * 100 / clusters <= run.minFragmentDensity;
    return !tooLong && !tooFewFragments;
}

HRESULT MoveWholeOrInPart(SMoveContext& context, COpenFile& file, SProgress progress) {
    if (KeepsFirstExtent(context, file))
        return PartialDefragmentFile(context, file, progress);
    const HRESULT moved = MoveFileW(context, file, context.volume.GetClusterCount(), progress);
    if (moved == E_ABORT)
        return moved;
    if (!WasMoved(moved))
        return PartialDefragmentFile(context, file, progress);

    // The file may have left a large enough gap behind.
    const HRESULT lowered = MoveFileDown(context, file, progress);
    return lowered == kNoFreeBlock ? moved : lowered;
}

HRESULT MoveIfWorthwhile(SDefragContext& run, SMoveContext& context, COpenFile& file, SProgress progress) {
    const bool isFragmented = file.Extents().IsFragmented();
    if (!isFragmented && !ReachesIntoMftZone(context.volume, file))
        return kNothingToDefragment;
    if (!IsWithinLimits(run, file.Extents()))
        return isFragmented ? kFileOutsideLimits : S_OK;

    LOG(1, L"DefragmentFile move file start %s", file.Path());
    const int64_t fragmentsBefore = file.Extents().ExtentCount();
    const HRESULT result = MoveWholeOrInPart(context, file, progress);
    LOG(1, L"DefragmentFile end %s; STATUS = 0x%X", file.Path(), result);
    if (SUCCEEDED(result) && file.Extents().ExtentCount() < fragmentsBefore)
        ++run.defragmentedCount;
    return result;
}

}  // namespace

HRESULT DefragmentFile(SDefragContext& run, SMoveContext& context, COpenFile& file, SProgress progress) {
    LOG(1, L"DefragmentFile for \"%s\" entered", file.Path());
    if (!context.MayGoOn())
        return E_ABORT;
    if (IsPagingOrHibernationFile(file.Path(), context.volume) || CCommon::IsUnmovableFile(file.Path()) ||
        context.volume.IsDamagedFile(file.Path()))
        return kFileLeftAlone;

    HRESULT result = OpenAndLocate(file, kLogFunction);
    if (SUCCEEDED(result))
        result = MoveIfWorthwhile(run, context, file, progress);
    if (file.Extents().IsLoaded())
        context.volume.UpdateFileFragmentation(file.Path(), file.Extents().ExtentCount());

    if (result == E_ABORT) {
        LOG(1, L"Aborting...");
    } else if (FAILED(result)) {
        LOG(1, L"DefragmentFile failed with STATUS=0x%X", result);
        ++run.failedCount;
    }
    return result;
}

HRESULT DefragmentItem(SDefragContext& run, SMoveContext& context, const FileCollection::Item& item,
                       SProgress progress) {
    COpenFile file(context.volume, item);
    const HRESULT result = DefragmentFile(run, context, file, progress);
    if (file.Extents().IsLoaded())
        context.volume.GetFileCollection().UpdateFragments(item, file.Extents());
    return result;
}

}  // namespace CDefragmentation
