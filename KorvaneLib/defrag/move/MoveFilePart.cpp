#include "KorvaneLib/defrag/move/MoveFilePart.h"

#include <winioctl.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/move/FileLeftInPieces.h"
#include "KorvaneLib/defrag/move/ScopedMoveNotification.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Error.h"

namespace CDefragmentation {
namespace {

// Pause and Stop take effect between two calls.
constexpr int64_t kMaxClustersPerMove = 0x1000;

constexpr HRESULT kFileCorrupt = HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);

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

// How far a move got: the first VCN that it did not move, and where that was to go (unknown after a failed query).
struct SReach {
    int64_t vcn = 0;
    int64_t targetLcn = -1;
};

HRESULT MoveFileRegion(SMoveContext& context, const COpenFile& file, const SVcnRange& region, int64_t targetLcn,
                       SProgress progress, SReach& reach) {
    for (int64_t vcn = region.start; vcn < region.end; vcn += kMaxClustersPerMove) {
        reach = {vcn, targetLcn};
        if (!context.MayGoOn()) {
            LOG(1, L"Aborting at (%I64d, %I64d)...", vcn, targetLcn);
            return E_ABORT;
        }
        const SVcnRange chunk{vcn, std::min(vcn + kMaxClustersPerMove, region.end)};
        const double share = static_cast<double>(chunk.end - vcn) / static_cast<double>(region.end - vcn);
        progress.value = std::min(progress.Share(share).end, progress.end);
        context.reporter.ReportProgress(context.OperationType(), progress.value, file.Path());

        HRESULT result = MoveChunk(context.volume, file.Handle(), chunk, targetLcn);
        if (SUCCEEDED(result) && chunk.end < region.end) {
            reach = {chunk.end, -1};
            result = FindEndOfChunk(file.Handle(), chunk, targetLcn);
        }
        if (FAILED(result))
            return result;
    }
    reach = {region.end, -1};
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
                        SProgress progress, SReach& reach) {
    reach = {part.vcn, targetLcn};
    if (IsClaimed(context.volume, {targetLcn, targetLcn + part.clusters})) {
        LOG(1,
            L"Target %I64d:%I64d of file \"%s\" is held by another file or the volume's records, though the bitmap "
            L"shows it free.",
            targetLcn, part.clusters, file.Path());
        return E_INVALIDARG;  // as for a target that was taken
    }
    const ExtentList sources = file.Runs().ExtentsOf(part);
    const ScopedMoveNotification notification(context.volume, sources, targetLcn, part.clusters);
    const HRESULT result =
        MoveFileRegion(context, file, {part.vcn, part.vcn + part.length}, targetLcn, progress, reach);

    context.freeSpace.NoteChange({targetLcn, targetLcn + part.clusters});
    for (const SFileFragment& source : sources)
        context.freeSpace.NoteChange({source.lcn, source.EndLcn()});
    return result;
}

// Brings the volume's records and the collection up to date with where the file now lies.
HRESULT Book(SMoveContext& context, COpenFile& file, const FileCollection::Item* item, int64_t fragmentsBefore) {
    if (const HRESULT located = RemarkFile(context.volume, file); FAILED(located)) {
        LOG(1, L"RemarkFile for file \"%s\" failed with error code 0x%08x.", file.Path(), located);
        return located;
    }
    if (item)
        context.volume.GetFileCollection().UpdateFragments(*item, file.Extents());
    if (file.Extents().ExtentCount() != fragmentsBefore)
        context.volume.UpdateFileFragmentation(file.Path(), file.Extents().ExtentCount());
    return S_OK;
}

HRESULT MoveAndBook(SMoveContext& context, COpenFile& file, const SFilePart& part, int64_t targetLcn,
                    SProgress progress, SReach& reach) {
    const FileCollection::Item* item = file.FindItem();
    const int64_t fragmentsBefore = file.Extents().ExtentCount();
    const HRESULT moved = AnnounceAndMove(context, file, part, targetLcn, progress, reach);
    context.volume.NoteFileCallResult(moved);
    const HRESULT booked = Book(context, file, item, fragmentsBefore);
    return FAILED(moved) ? moved : booked;
}

// Only a file whose location was known before can be told to be in more pieces.
bool HasMorePieces(const COpenFile& file, const SFileShape& before) {
    return before.known && file.Extents().IsLoaded() && file.Extents().ExtentCount() > before.pieces;
}

// The ranges of the file that lie elsewhere than they did, each with the cluster where it lay.
std::vector<std::pair<SFilePart, int64_t>> FindMovedRanges(const CFileRuns& now, const CFileRuns& before) {
    std::vector<std::pair<SFilePart, int64_t>> moved;
    for (const SFileRun& was : before.All()) {
        for (const SFileRun& is : now.All()) {
            const int64_t start = std::max(was.vcn, is.vcn);
            const int64_t end = std::min(was.vcn + was.count, is.vcn + is.count);
            if (start >= end || was.lcn == kHoleLcn || is.lcn == kHoleLcn || is.lcn - is.vcn == was.lcn - was.vcn)
                continue;
            const int64_t home = was.lcn + start - was.vcn;
            if (!moved.empty() && moved.back().first.vcn + moved.back().first.length == start &&
                moved.back().second + moved.back().first.clusters == home) {
                moved.back().first.length += end - start;
                moved.back().first.clusters += end - start;
            } else {
                moved.push_back({{start, end - start, end - start}, home});
            }
        }
    }
    return moved;
}

HRESULT FinishMove(SMoveContext& context, COpenFile& file, const SFilePart& part, const SReach& reach,
                   double& progress) {
    const SFilePart rest = file.Runs().FirstPart({reach.vcn, part.vcn + part.length}, part.clusters);
    if (reach.targetLcn < 0 || rest.IsEmpty())
        return E_FAIL;
    LOG(1, L"Moving the rest of file \"%s\" from vcn %I64d to %I64d.", file.Path(), rest.vcn, reach.targetLcn);
    SReach ignored;
    return MoveAndBook(context, file, rest, reach.targetLcn, {progress, progress}, ignored);
}

HRESULT MoveBack(SMoveContext& context, COpenFile& file, const SFileShape& before, double& progress) {
    // A file that moves in whole units could take more than a range with it.
    if (file.Runs().MovesInUnits())
        return E_FAIL;
    for (const auto& [range, home] : FindMovedRanges(file.Runs(), before.runs)) {
        if (!context.freeSpace.IsRangeFree({home, home + range.clusters}))
            continue;
        LOG(1, L"Moving vcn %I64d:%I64d of file \"%s\" back to %I64d.", range.vcn, range.length, file.Path(), home);
        SReach ignored;
        static_cast<void>(MoveAndBook(context, file, range, home, {progress, progress}, ignored));
    }
    return S_OK;
}

HRESULT MoveWhole(SMoveContext& context, COpenFile& file, double& progress) {
    const SFilePart whole{0, file.Extents().VirtualClusters(), file.Extents().AllocatedClusters()};
    // As much room as the file spans, should it move in whole units.
    const int64_t room = file.Runs().MovesInUnits() ? whole.length : whole.clusters;
    const SClusterRange block = context.freeSpace.FindFit(room, {0, context.volume.GetClusterCount()}, EDirection::Up);
    if (block.IsEmpty())
        return kNoFreeBlock;
    LOG(1, L"Moving file \"%s\" whole to %I64d.", file.Path(), block.start);
    SReach ignored;
    return MoveAndBook(context, file, whole, block.start, {progress, progress}, ignored);
}

// Tries each way in turn while the file is still in more pieces. A way that cannot even read the bitmap is passed by.
bool Mend(SMoveContext& context, COpenFile& file, const SFileShape& before, double& progress, const SFilePart* part,
          const SReach* reach) {
    const auto tryWay = [&](auto way) {
        if (!HasMorePieces(file, before))
            return;
        try {
            static_cast<void>(way());
        } catch (const CAtlException& failure) {
            LOG(1, L"Mending file \"%s\" failed with error code 0x%08x.", file.Path(), failure.Result());
        }
    };
    if (part && reach)
        tryWay([&] { return FinishMove(context, file, *part, *reach, progress); });
    // The file system may hold what a file vacated back from a new owner until its changes are written.
    if (HasMorePieces(file, before)) {
        if (const HRESULT flushed = FlushVolume(context.volume.GetLetter()); FAILED(flushed))
            LOG(1, L"Flushing volume %C: failed with error code 0x%08x.", context.volume.GetLetter(), flushed);
        context.freeSpace.NoteChange({0, context.volume.GetClusterCount()});
    }
    tryWay([&] { return MoveBack(context, file, before, progress); });
    tryWay([&] { return MoveWhole(context, file, progress); });
    return file.Extents().IsLoaded() && !HasMorePieces(file, before);
}

[[noreturn]] void ThrowLeftInPieces(const COpenFile& file, const SFileShape& before, HRESULT cause) {
    LOG(1, L"File \"%s\" is left in %I64d pieces, more than the %I64d it had, and could not be brought back.",
        file.Path(), file.Extents().ExtentCount(), before.pieces);
    throw CFileLeftInPieces(FAILED(cause) ? cause : E_FAIL, file.Path());
}

}  // namespace

SFileShape ShapeOf(const COpenFile& file) {
    return {file.Extents().IsLoaded(), file.Extents().ExtentCount(), file.Runs()};
}

HRESULT MoveFilePart(SMoveContext& context, COpenFile& file, const SFilePart& part, int64_t targetLcn,
                     SProgress progress) {
    // Every later move of a file that the file system calls corrupt would be refused as well, in whatever piece.
    if (context.volume.IsDamagedFile(file.Path()))
        return kFileCorrupt;
    const SFileShape before = ShapeOf(file);
    SReach reach;
    const HRESULT moved = MoveAndBook(context, file, part, targetLcn, progress, reach);
    if (FAILED(moved) && moved != E_ABORT)
        ++context.refusedMoves;
    if (moved == kFileCorrupt) {
        LOG(1, L"File \"%s\" is left where it is, since the file system calls it corrupt.", file.Path());
        context.volume.MarkDamagedFile(file.Path());
    }
    if (FAILED(moved) && moved != E_ABORT && HasMorePieces(file, before) &&
        !Mend(context, file, before, progress.value, &part, &reach))
        ThrowLeftInPieces(file, before, moved);
    return moved;
}

bool IsLeftInMorePieces(SMoveContext& context, COpenFile& file, const SFileShape& before, HRESULT cause) {
    if (cause == E_ABORT || context.reporter.Context().IsStopped())
        return false;
    // Without a location nothing can be told, nor done.
    if (FAILED(file.ReadLocation()) && FAILED(file.ReadLocation()))
        return false;
    return HasMorePieces(file, before);
}

void KeepPieces(SMoveContext& context, COpenFile& file, const SFileShape& before, HRESULT cause, double& progress) {
    if (IsLeftInMorePieces(context, file, before, cause) && !Mend(context, file, before, progress, nullptr, nullptr))
        ThrowLeftInPieces(file, before, cause);
}

}  // namespace CDefragmentation
