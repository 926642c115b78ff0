#include "KorvaneLib/defrag/move/MoveFilePart.h"

#include <winioctl.h>

#include <algorithm>
#include <iterator>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/move/ScopedMoveNotification.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Error.h"

namespace CDefragmentation {
namespace {

// Pause and Stop take effect between two calls.
constexpr int64_t kMaxClustersPerMove = 0x1000;

HRESULT MoveChunk(const CVolume& volume, HANDLE file, const SVcnRange& chunk, int64_t targetLcn) {
    MOVE_FILE_DATA request{.FileHandle = file, .ClusterCount = static_cast<DWORD>(chunk.end - chunk.start)};
    request.StartingVcn.QuadPart = chunk.start;
    request.StartingLcn.QuadPart = targetLcn;
    DWORD returned = 0;
    return ::DeviceIoControl(volume.GetHandle(), FSCTL_MOVE_FILE, &request, sizeof request, nullptr, 0, &returned,
                             nullptr)
               ? S_OK
               : LastErrorResult();
}

// Holes take no room and NTFS may place a chunk elsewhere than asked, so the next chunk goes where this one really
// ended. A chunk that is all hole leaves the target as it is.
HRESULT FindEndOfChunk(HANDLE file, const SVcnRange& chunk, int64_t& targetLcn) {
    for (int64_t vcn = chunk.end - 1; vcn >= chunk.start;) {
        RETRIEVAL_POINTERS_BUFFER reply{};
        const DWORD error = QueryDevice(file, FSCTL_GET_RETRIEVAL_POINTERS, vcn, reply);
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA)
            return HRESULT_FROM_WIN32(error);
        const int64_t start = reply.StartingVcn.QuadPart;
        // A reply without an extent, or with one that doesn't hold the VCN, tells nothing about where it lies.
        const bool holdsVcn = reply.ExtentCount > 0 && start <= vcn && vcn < reply.Extents[0].NextVcn.QuadPart;
        if (const int64_t lcn = reply.Extents[0].Lcn.QuadPart; holdsVcn && lcn != kHoleLcn) {
            targetLcn = lcn + vcn + 1 - start;
            break;
        }
        vcn = std::min(vcn, start) - 1;
    }
    return S_OK;
}

HRESULT MoveFileRegion(SMoveContext& context, const COpenFile& file, const SVcnRange& region, int64_t targetLcn,
                       SProgress progress) {
    for (int64_t vcn = region.start; vcn < region.end; vcn += kMaxClustersPerMove) {
        if (!context.MayGoOn()) {
            LOG(1, L"Aborting at (%I64d, %I64d)...", vcn, targetLcn);
            return E_ABORT;
        }
        const SVcnRange chunk{vcn, std::min(vcn + kMaxClustersPerMove, region.end)};
        const double share = static_cast<double>(chunk.end - vcn) / static_cast<double>(region.end - vcn);
        progress.value = std::min(progress.Share(share).end, progress.end);
        context.reporter.ReportProgress(context.OperationType(), progress.value, file.Path());

        HRESULT result = MoveChunk(context.volume, file.Handle(), chunk, targetLcn);
        if (SUCCEEDED(result) && chunk.end < region.end)
            result = FindEndOfChunk(file.Handle(), chunk, targetLcn);
        if (FAILED(result))
            return result;
    }
    return S_OK;
}

HRESULT RemarkFile(CVolume& volume, COpenFile& file) {
    volume.RemarkFileFragments(file.Extents(), EClusterMark::NotFragmented);
    // Without an answer the volume's records are wrong until the next analysis, which is worth asking twice for.
    HRESULT result = file.ReadLocation();
    if (FAILED(result))
        result = file.ReadLocation();
    if (FAILED(result)) {
        LOG(1, L"RemarkFile failed with STATUS=0x%X", result);
        return result;
    }
    const ExtentList& extents = file.Extents();
    volume.RemarkFileFragments(extents,
                               extents.IsFragmented() ? EClusterMark::Fragmented : EClusterMark::NotFragmented);
    return S_OK;
}

// A bitmap that shows the clusters of an analysed file, or clusters that the volume's records contest, as free is
// damaged, and a move trusted to it would put data over what they hold.
bool IsClaimed(const CVolume& volume, const SClusterRange& target) {
    if (volume.IsAnyContested(target))
        return true;
    const FileCollection::Fragment* fragment = volume.GetFileCollection().FindFragmentFrom(target.start);
    return fragment && fragment->lcn < target.end;
}

HRESULT AnnounceAndMove(SMoveContext& context, const COpenFile& file, const SFilePart& part, int64_t targetLcn,
                        SProgress progress) {
    if (IsClaimed(context.volume, {targetLcn, targetLcn + part.clusters})) {
        LOG(1,
            L"Target %I64d:%I64d of file \"%s\" is held by another file or the volume's records, though the bitmap "
            L"shows it free.",
            targetLcn, part.clusters, file.Path());
        return E_INVALIDARG;  // as for a target that was taken
    }
    const ExtentList sources = file.Runs().ExtentsOf(part);
    const ScopedMoveNotification notification(context.volume, sources, targetLcn, part.clusters);
    const HRESULT result = MoveFileRegion(context, file, {part.vcn, part.vcn + part.length}, targetLcn, progress);

    context.freeSpace.NoteChange({targetLcn, targetLcn + part.clusters});
    for (const SFileFragment& source : sources)
        context.freeSpace.NoteChange({source.lcn, source.EndLcn()});
    return result;
}

}  // namespace

HRESULT MoveFilePart(SMoveContext& context, COpenFile& file, const SFilePart& part, int64_t targetLcn,
                     SProgress progress) {
    const FileCollection::Item* item = file.FindItem();
    const int64_t fragmentsBefore = file.Extents().ExtentCount();
    const HRESULT moved = AnnounceAndMove(context, file, part, targetLcn, progress);
    context.volume.NoteFileCallResult(moved);

    if (const HRESULT located = RemarkFile(context.volume, file); FAILED(located)) {
        LOG(1, L"RemarkFile for file \"%s\" failed with error code 0x%08x.", file.Path(), located);
        return FAILED(moved) ? moved : located;
    }
    if (item)
        context.volume.GetFileCollection().UpdateFragments(*item, file.Extents());
    if (file.Extents().ExtentCount() != fragmentsBefore)
        context.volume.UpdateFileFragmentation(file.Path(), file.Extents().ExtentCount());
    return moved;
}

}  // namespace CDefragmentation
