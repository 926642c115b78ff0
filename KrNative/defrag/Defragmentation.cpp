#include "KrNative/defrag/Defragmentation.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <limits>

#include "KrNative/defrag/FreeSpaceSearch.h"
#include "KrNative/system/DeviceError.h"
#include "KrNative/system/Logger.h"
#include "KrNative/system/Screen.h"

namespace Native {
namespace {

constexpr int kMaxWholeMoves = 10;
constexpr int kMaxFruitlessPasses = 10;
// Small enough for a key press to be noticed soon.
constexpr int64_t kMaxClustersPerMove = 4096;

// The steps log under the name of the operation that they belong to.
constexpr std::string_view kDefragmentFile = "CDefragmentation::DefragmentFile";
constexpr std::string_view kPartialDefragmentFile = "CDefragmentation::PartialDefragmentFile";

NTSTATUS Abort(std::string_view operation) {
    LOG_AS(operation, 1, "Aborting...");
    return kStatusCancelled;
}

}  // namespace

CDefragmentation::CDefragmentation(SVolumeExecutionContext& context, const std::wstring& path, SFileFragmentsInfo& info)
    : context_(context), path_(path), name_(Narrow(path)), info_(info) {}

NTSTATUS CDefragmentation::DefragmentFile(SVolumeExecutionContext& context, const std::wstring& path,
                                          SFileFragmentsInfo& info) {
    LOG(1, "DefragmentFile for \"%s\" entered", Narrow(path));
    const NTSTATUS status = context.IsRunning() ? CDefragmentation(context, path, info).Run() : kStatusCancelled;
    if (status == kStatusCancelled)
        return Abort(kDefragmentFile);
    if (!NT_SUCCESS(status))
        LOG(1, "DefragmentFile failed with STATUS=0x%x", status);
    return status;
}

NTSTATUS CDefragmentation::Run() {
    NTSTATUS status = file_.Open(path_, kOpenForClusters);
    if (!NT_SUCCESS(status)) {
        LOG_AS(kDefragmentFile, 1, "Failed to open file (0x%x)", status);
        return status;
    }
    if (status = ReadFragments(); !NT_SUCCESS(status))
        return status;
    if (!NeedsMoving())
        return kStatusNothingToDo;
    const size_t fragmentsBefore = info_.fragments.size();

    LOG_AS(kDefragmentFile, 1, "DefragmentFile move file start %s", name_);
    status = MoveFile({0, context_.volume.TotalClusters()});
    if (status != kStatusCancelled) {
        // After a device error, every further move would only add to what the failed one may have left.
        if (!NT_SUCCESS(status) && status != kStatusStillFragmented && !IsDeviceError(status))
            status = PartialDefragmentFile();
        LOG_AS(kDefragmentFile, 1, "DefragmentFile end %s; STATUS = 0x%x", name_, status);
    }
    // The record is to describe the file as it is now, so a read that fails here fails the file.
    const NTSTATUS reread = ReadFragments();
    if (NT_SUCCESS(reread) ? info_.fragments.size() > fragmentsBefore : leftInPieces_)
        ReportMorePieces(fragmentsBefore, NT_SUCCESS(reread));
    return NT_SUCCESS(status) && !NT_SUCCESS(reread) ? reread : status;
}

void CDefragmentation::ReportMorePieces(size_t fragmentsBefore, bool known) const {
    const std::wstring shown = path_.substr(kPathPrefix.size());
    const auto after = static_cast<int64_t>(info_.fragments.size());
    const auto before = static_cast<int64_t>(fragmentsBefore);
    if (known) {
        LOG_AS(kDefragmentFile, 1, "File \"%s\" is left in %I64d fragments; it had %I64d", name_, after, before);
        ScreenPrint("%S is left in %I64d fragments; it had %I64d\n", shown, after, before);
    } else {
        LOG_AS(kDefragmentFile, 1, "File \"%s\" is left in more fragments than the %I64d it had", name_, before);
        ScreenPrint("%S is left in more fragments than the %I64d it had\n", shown, before);
    }
}

bool CDefragmentation::NeedsMoving() const {
    if (info_.fragments.size() != 1)
        return info_.IsFragmented();
    const SFragmentRun& only = info_.fragments.front();
    const SClusterRange& zone = context_.volume.ReservedZone();
    if (only.start >= zone.end || zone.start >= only.End() || zone.Length() == 0)
        return false;
    LOG_AS(kDefragmentFile, 1, "File \"%s\" has fragment <%I64d, %I64d) in reserved zone <%I64d, %I64d)", name_,
           only.start, only.End(), zone.start, zone.end);
    return true;
}

NTSTATUS CDefragmentation::ReadFragments() {
    return GetFileFragments(context_.volume, file_, info_);
}

NTSTATUS CDefragmentation::MoveFile(SClusterRange within) {
    LOG(1, "MoveFile start 0x%X\n", file_.Get());
    NTSTATUS status = kStatusStillFragmented;
    for (int tries = 0; tries < kMaxWholeMoves && status == kStatusStillFragmented; ++tries)
        status = MoveToFirstFit(within);
    if (status == kStatusCancelled)
        return status;

    LOG(1, "MoveFile ends for 0x%X\n", file_.Get());
    if (!NT_SUCCESS(status)) {
        LOG(1, "MoveFile failed minLcn=%I64u, maxLcn=%I64u, clusters=%I64u; status=0x%x\n", within.start, within.end,
            info_.totalClusters, status);
    }
    return status;
}

// Narrows the range to what lies above the block, so that a second try looks elsewhere.
NTSTATUS CDefragmentation::MoveToFirstFit(SClusterRange& within) {
    if (const NTSTATUS status = ReadFragments(); !NT_SUCCESS(status))
        return status;
    const auto block = FindFreeBlock(info_.totalClusters, within);
    if (!context_.IsRunning())
        return Abort("CDefragmentation::MoveFile");
    if (const NTSTATUS status = SearchFailure(block.has_value()); !NT_SUCCESS(status))
        return status;
    if (!block)
        return kStatusNoFreeBlock;
    within.start = *block + info_.totalClusters;
    return MoveFileTo(*block);
}

std::optional<int64_t> CDefragmentation::FindFreeBlock(int64_t clusters, const SClusterRange& within) {
    const auto block = CFreeSpaceSearch(context_).FirstFit(clusters, within);
    if (block)
        LOG(3, "Found a free block at %I64d:%I64d, search on %I64d-%I64d.", *block, clusters, within.start, within.end);
    else
        LOG(3, "Didn't find a free block, search on %I64d-%I64d.", within.start, within.end);
    return block;
}

NTSTATUS CDefragmentation::MoveFileTo(int64_t target) {
    LOG(1, "MoveFileTo started file: 0x%x, lcn:%I64d\n", file_.Get(), target);
    const NTSTATUS status = MoveAndCheck(target, 0, info_.totalClusters);
    LOG(1, "MoveFileTo %s with result=0x%x\n", NT_SUCCESS(status) ? "succeeded" : "failed", status);
    return status;
}

NTSTATUS CDefragmentation::PartialDefragmentFile() {
    LOG(1, "PartialDefragmentFile start for 0x%X", file_.Get());
    const NTSTATUS status = JoinFragments();
    if (!NT_SUCCESS(status) && status != kStatusCancelled)
        LOG(1, "PartialDefragmentFile failed with STATUS=0x%X", status);
    return status;
}

NTSTATUS CDefragmentation::JoinFragments() {
    NTSTATUS result = kStatusNoFreeBlock;
    size_t previousCount = std::numeric_limits<size_t>::max();
    for (int fruitlessPasses = 0; result != kStatusCancelled;) {
        if (const NTSTATUS status = ReadFragments(); !NT_SUCCESS(status))
            return status;
        if (info_.fragments.size() >= previousCount && ++fruitlessPasses == kMaxFruitlessPasses)
            return info_.IsFragmented() ? kStatusStillFragmented : kStatusSuccess;
        previousCount = info_.fragments.size();

        const SClusterRange block = FindLargestFreeBlock();
        if (!context_.IsRunning())
            return Abort(kPartialDefragmentFile);
        const SPart part = FindLongestPart(block.Length());
        if (const NTSTATUS status = SearchFailure(part.Count() >= 2); !NT_SUCCESS(status))
            return status;
        if (part.Count() < 2)
            return result;
        if (result = MoveFragmentsTo(block.start, part); IsDeviceError(result))
            return result;
    }
    return result;
}

// A search counts what it could not read as used. Where it found no room, the failed read is the true answer; a
// device error ends the file even where room was found elsewhere, for nothing more is to be asked of a failing disk.
NTSTATUS CDefragmentation::SearchFailure(bool found) const {
    const NTSTATUS failure = context_.bitmap.Failure();
    return IsDeviceError(failure) || !found ? failure : kStatusSuccess;
}

SClusterRange CDefragmentation::FindLargestFreeBlock() {
    return CFreeSpaceSearch(context_).Largest();
}

// The most fragments that fit in the room; the first such part among equals.
CDefragmentation::SPart CDefragmentation::FindLongestPart(int64_t room) const {
    const std::vector<SFragmentRun>& fragments = info_.fragments;
    SPart best;
    int64_t clusters = 0;
    for (SPart part; part.first < fragments.size(); ++part.first) {
        part.end = std::max(part.end, part.first);
        while (part.end < fragments.size() && clusters + fragments[part.end].span <= room)
            clusters += fragments[part.end++].span;
        if (part.Count() > best.Count()) {
            best = part;
            LOG_AS(kPartialDefragmentFile, 3,
                   "PartialDefragmentFile. Found part to move. fragments=%I64d, clusters=%I64d",
                   static_cast<int64_t>(part.Count()), clusters);
        }
        if (part.Count() > 0)
            clusters -= fragments[part.first].span;
    }
    return best;
}

NTSTATUS CDefragmentation::MoveFragmentsTo(int64_t target, const SPart& part) {
    LOG(3, "MoveFragmentsTo newLcn: %I64d.", target);
    int64_t firstVcn = 0;
    int64_t count = 0;
    for (size_t index = 0; index < part.end; ++index) {
        const SFragmentRun& fragment = info_.fragments[index];
        if (fragment.span != fragment.clusters)
            LOG(1, "Warning it->Vcn != it->LcnCount (%I64d, %I64d)", fragment.span, fragment.clusters);
        (index < part.first ? firstVcn : count) += fragment.span;
    }
    const NTSTATUS status = MoveAndCheck(target, firstVcn, count);
    if (!NT_SUCCESS(status))
        LOG(1, "MoveFragmentsTo failed %I64u, %I64u, %I64u, status=0x%X", target, firstVcn, count, status);
    return status;
}

// Succeeds only when the move leaves the file in one piece.
NTSTATUS CDefragmentation::MoveAndCheck(int64_t target, int64_t firstVcn, int64_t count) {
    NTSTATUS status = MoveFileRegion(target, firstVcn, count);
    if (NT_SUCCESS(status))
        status = ReadFragments();
    return NT_SUCCESS(status) && info_.IsFragmented() ? kStatusStillFragmented : status;
}

NTSTATUS CDefragmentation::MoveFileRegion(int64_t target, int64_t firstVcn, int64_t count) {
    const int64_t endVcn = firstVcn + count;
    int64_t vcn = firstVcn;
    const NTSTATUS status = MoveChunks(target, vcn, endVcn);
    if (NT_SUCCESS(status) || status == kStatusCancelled || vcn == firstVcn)
        return status;
    return FinishMove(status, target, firstVcn, vcn, endVcn);
}

NTSTATUS CDefragmentation::MoveChunks(int64_t target, int64_t& vcn, int64_t endVcn) {
    while (vcn < endVcn) {
        if (!context_.IsRunning())
            return Abort("CDefragmentation::MoveFileRegion");
        const int64_t chunk = std::min(endVcn - vcn, kMaxClustersPerMove);
        const MOVE_FILE_DATA move{file_.Get(), {.QuadPart = vcn}, {.QuadPart = target}, static_cast<DWORD>(chunk)};
        if (const NTSTATUS status = context_.volume.Device().Control(FSCTL_MOVE_FILE, Input(move)); !NT_SUCCESS(status))
            return status;
        vcn += chunk;
        // Holes take no room, so the next chunk starts where this one really ended.
        if (vcn < endVcn) {
            if (const NTSTATUS status = GetEndOfData(file_, vcn - chunk, vcn, target); !NT_SUCCESS(status))
                return status;
        }
    }
    return kStatusSuccess;
}

// A move that fails part way leaves the file in more pieces than it had. Where the drive still allows it, the rest
// follows the part that moved. A device error still ends the file, for the volume is not to be trusted further.
NTSTATUS CDefragmentation::FinishMove(NTSTATUS failure, int64_t target, int64_t firstVcn, int64_t vcn, int64_t endVcn) {
    LOG(1, "Move of \"%s\" failed after %I64d clusters (0x%x); moving the rest after them", name_, vcn - firstVcn,
        failure);
    NTSTATUS status = GetEndOfData(file_, firstVcn, vcn, target);
    if (NT_SUCCESS(status))
        status = MoveChunks(target, vcn, endVcn);
    if (!NT_SUCCESS(status)) {
        LOG(1, "The rest of \"%s\" could not be moved either (0x%x)", name_, status);
        leftInPieces_ = true;
        return failure;
    }
    LOG(1, "The move of \"%s\" is complete", name_);
    return IsDeviceError(failure) ? failure : status;
}

}  // namespace Native
