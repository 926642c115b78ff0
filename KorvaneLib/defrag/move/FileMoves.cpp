#include "KorvaneLib/defrag/move/FileMoves.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/move/MoveFilePart.h"
#include "KorvaneLib/defrag/rules/FileRules.h"

namespace CDefragmentation {
namespace {

constexpr int kMaxAttempts = 10;

// How much of a file's progress one move takes, since more may follow.
constexpr double kShareOfOneMove = 0.6;

// Consecutive extents of a file.
struct SExtentGroup {
    SVcnRange range;
    int64_t extents = 0;
};

SClusterRange FindFreeBlock(SMoveContext& context, int64_t size, const SClusterRange& range) {
    const SClusterRange block = context.freeSpace.FindFit(size, range, EDirection::Up);
    if (block.IsEmpty()) {
        LOG(3, L"Didn't find a free block, search on %I64d-%I64d.", range.start, range.end);
    } else {
        LOG(3, L"Found a free block at %I64d:%I64d, search on %I64d-%I64d.", block.start, size, range.start, range.end);
    }
    return block;
}

SClusterRange FindMaxFreeBlock(SMoveContext& context, int64_t bound) {
    const SClusterRange block =
        context.freeSpace.FindLongest({0, context.volume.GetClusterCount()}, EDirection::Up, bound);
    LOG(3, L"lcn: %I64d, maxSize: %I64d, size: %I64d", block.IsEmpty() ? -1 : block.start, bound, block.Length());
    if (block.IsEmpty())
        LOG(1, L"Returning lcn = -1");
    return block;
}

HRESULT JudgeMove(HRESULT result, const COpenFile& file) {
    return SUCCEEDED(result) && file.Extents().IsFragmented() ? kStillFragmented : result;
}

// The group with the most extents that fits the room, and of equal ones the earliest.
SExtentGroup FindLargestGroup(const SMoveContext& context, const COpenFile& file, int64_t room) {
    const ExtentList& extents = file.Extents();
    const bool keepsFirst = !extents.empty() && KeepsFirstExtent(context, file);
    const int64_t startVcn = keepsFirst ? extents.front().Vcn : 0;

    SExtentGroup best;
    SVcnRange range{startVcn, startVcn};
    auto first = std::next(extents.begin(), keepsFirst ? 1 : 0);
    for (auto last = first; last != extents.end(); ++last) {
        for (range.end += last->Vcn; range.end - range.start > room; ++first)
            range.start += first->Vcn;
        if (const int64_t count = last + 1 - first; count > best.extents)
            best = {range, count};
    }
    return best;
}

// Each extent of the group that is followed by a hole, or that a compressed file keeps in fewer clusters.
void WarnOfHoles(const ExtentList& extents, const SVcnRange& range) {
    constexpr const char* kLogFunction = "CDefragmentation::MoveFragmentsTo";
    int64_t vcn = 0;
    for (const SFileFragment& extent : extents) {
        if (vcn >= range.start && vcn < range.end && extent.Vcn != extent.LcnCount)
            LOG(1, L"Warning it->Vcn != it->LcnCount (%I64d, %I64d)", extent.Vcn, extent.LcnCount);
        vcn += extent.Vcn;
    }
}

HRESULT MoveFragmentsTo(SMoveContext& context, COpenFile& file, const SVcnRange& range, const SClusterRange& block,
                        SProgress progress) {
    LOG(3, L"MoveFragmentsTo newLcn: %I64d.", block.start);
    const SFilePart part = file.Runs().FirstPart(range, block.Length());
    if (Logger::IsEnabled(1))
        WarnOfHoles(file.Extents(), range);

    const HRESULT result = JudgeMove(MoveFilePart(context, file, part, block.start, progress), file);
    if (FAILED(result))
        LOG(1, L"MoveFragmentsTo failed %I64u, %I64u, %I64u, status=0x%X", block.start, part.vcn, part.length, result);
    return result;
}

}  // namespace

bool KeepsFirstExtent(const SMoveContext& context, const COpenFile& file) {
    return context.volume.IsFat() && CCommon::IsFolder(file.Handle());
}

HRESULT MoveFileTo(SMoveContext& context, COpenFile& file, int64_t targetLcn, SProgress progress) {
    LOG(1, L"MoveFileTo started file:0x%X, lcn:%I64d\n", file.Handle(), targetLcn);
    const SFilePart whole{0, file.Extents().VirtualClusters(), file.Extents().AllocatedClusters()};
    const HRESULT result = JudgeMove(MoveFilePart(context, file, whole, targetLcn, progress), file);
    LOG(1, L"MoveFileTo %s with result=0x%X\n", SUCCEEDED(result) ? L"succeeded" : L"failed", result);
    return result;
}

HRESULT MoveFileW(SMoveContext& context, COpenFile& file, int64_t maxLcn, SProgress progress) {
    LOG(1, L"MoveFile start 0x%X\n", file.Handle());
    SClusterRange unsearched{0, maxLcn};
    HRESULT result = kStillFragmented;
    for (int attempt = 0; attempt < kMaxAttempts && result == kStillFragmented; ++attempt) {
        if (!context.MayGoOn()) {
            LOG(1, L"Aborting...\n");
            return E_ABORT;
        }
        const SClusterRange block = FindFreeBlock(context, file.Extents().VirtualClusters(), unsearched);
        if (block.IsEmpty()) {
            result = kNoFreeBlock;
        } else {
            unsearched.start = block.end;
            result = MoveFileTo(context, file, block.start, progress.Share(kShareOfOneMove));
        }
    }
    LOG(1, L"MoveFile ends for 0x%X\n", file.Handle());
    if (FAILED(result)) {
        LOG(1, L"MoveFile failed minLcn=%I64u, maxLcn=%I64u, clusters=%I64u; status=0x%X\n", unsearched.start, maxLcn,
            file.Extents().VirtualClusters(), result);
    }
    return result;
}

HRESULT MoveFileDown(SMoveContext& context, COpenFile& file, SProgress progress) {
    LOG(3, L"MoveFileDown 0x%08x, MinLcn: %I64d.", file.Handle(), int64_t{0});
    return file.Extents().empty() ? kNoFreeBlock : MoveFileW(context, file, file.Extents().front().lcn, progress);
}

HRESULT PartialDefragmentFile(SMoveContext& context, COpenFile& file, SProgress progress) {
    LOG(1, L"PartialDefragmentFile start for 0x%X", file.Handle());
    HRESULT result = kNoFreeBlock;
    int attemptsLeft = kMaxAttempts;
    int64_t fragmentsBefore = std::numeric_limits<int64_t>::max();
    SClusterRange block;
    while (result != E_ABORT) {
        if (const HRESULT located = file.ReadLocation(); FAILED(located)) {
            LOG(1, L"PartialDefragmentFile failed with STATUS=0x%X", located);
            return located;
        }
        const bool gained = file.Extents().ExtentCount() < fragmentsBefore;
        fragmentsBefore = file.Extents().ExtentCount();
        if (!gained && --attemptsLeft == 0)
            return file.Extents().IsFragmented() ? kStillFragmented : result;

        // After a round in vain, the next smaller block gets its turn.
        block = FindMaxFreeBlock(context, gained ? context.volume.GetClusterCount() : block.Length());
        if (block.IsEmpty())
            break;
        if (!context.MayGoOn()) {
            LOG(1, L"Aborting...");
            return E_ABORT;
        }
        const SExtentGroup group = FindLargestGroup(context, file, block.Length());
        if (group.extents < 2)
            break;
        LOG(3, L"PartialDefragmentFile. Found part to move. fragments=%I64d, clusters=%I64d", group.extents,
            group.range.end - group.range.start);
        result = MoveFragmentsTo(context, file, group.range, block, progress.Share(kShareOfOneMove));
    }
    return result;
}

}  // namespace CDefragmentation
