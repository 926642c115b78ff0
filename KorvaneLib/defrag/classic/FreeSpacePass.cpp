#include "KorvaneLib/defrag/classic/FreeSpacePass.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/move/FileMoves.h"
#include "KorvaneLib/defrag/rules/FileRules.h"

namespace CDefragmentation {
namespace {

constexpr EOperationType kType = EOperationType::FreeSpaceDefrag;
constexpr int kMaxAttemptsPerGap = 10;

class CFreeSpacePass {
public:
    CFreeSpacePass(SMoveContext& context, CDefragFileList& files) : context_(context), files_(files) {}

    void Run() {
        for (SClusterRange gap = NextGap(1); !gap.IsEmpty() && gap.end < clusters_ && MayGoOn(gap.end);)
            gap = NextGap(CloseGap(gap));
    }

private:
    using Item = CDefragFileList::SItem;

    SClusterRange NextGap(int64_t lcn) { return context_.freeSpace.NextFreeRun(lcn); }

    double ShareOfVolume(int64_t lcn) const {
        return std::min(static_cast<double>(lcn) / static_cast<double>(clusters_), 1.0);
    }

    bool MayGoOn(int64_t lcn) {
        progress_ = std::max(progress_, ShareOfVolume(lcn));
        ReportProgressWithLastText(context_.reporter, kType, progress_);
        return context_.MayGoOn();
    }

    // Returns where to look for the next gap.
    int64_t CloseGap(SClusterRange gap) {
        constexpr const char* kLogFunction = "CDefragmentation::DefragmentFreeSpace";
        // Each failure gives up the gap's first cluster, in case that is what refuses the file.
        for (int attempt = 0; attempt < kMaxAttemptsPerGap && !gap.IsEmpty(); ++attempt, ++gap.start) {
            LOG(1, L"Found free block at %I64d, size %I64d.", gap.start, gap.Length());
            const Item* item = files_.FindSuitableFile(gap.end, gap.Length());
            if (!item)
                return WasMoved(ShiftFileAt(gap.end)) ? gap.start : gap.end;
            const HRESULT result = MoveFLITo(*item, gap, ShareOfVolume(gap.end + item->lcnCount));
            if (result == S_FALSE)
                return gap.start;
            if (WasMoved(result) || result == E_ABORT)
                return gap.start + 1;
        }
        return gap.end;
    }

    // S_FALSE when something else has taken some of the gap meanwhile, which is then looked for afresh.
    HRESULT MoveFLITo(const Item& item, const SClusterRange& gap, double progressEnd) {
        constexpr const char* kLogFunction = "CDefragmentation::MoveFLITo";
        const int64_t targetLcn = gap.start;
        COpenFile file(context_.volume, files_.GetFullPath(item));
        LOG(1, L"MoveFLITo \"%s\" to %I64d.", file.Path(), targetLcn);
        const HRESULT opened = file.Open();
        HRESULT result = SUCCEEDED(opened) ? file.ReadLocation() : opened;
        // A file that has grown since the walk no longer fits, which the move finds out by itself.
        const int64_t needed = std::min(file.Extents().AllocatedClusters(), gap.Length());
        if (SUCCEEDED(result) && !context_.freeSpace.ConfirmFree({targetLcn, targetLcn + needed}))
            return S_FALSE;
        if (SUCCEEDED(result))
            result = MoveFileTo(context_, file, targetLcn, {progress_, std::max(progress_, progressEnd)});

        if (FAILED(opened) || WasMoved(result))
            files_.RemoveItem(item);
        if (FAILED(result))
            LOG(1, L"MoveFLITo \"%s\" to %I64d failed with result=0x%X", file.Path(), targetLcn, result);
        return result;
    }

    // Moves the file behind a gap that nothing fits, so that the gap grows.
    HRESULT ShiftFileAt(int64_t lcn) {
        constexpr const char* kLogFunction = "CDefragmentation::ShiftFileAt";
        LOG(1, L"ShiftFileAt starts at %I64d", lcn);
        const Item* item = files_.FindFileAt(lcn);
        const HRESULT result = item ? Shift(*item) : HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        if (FAILED(result))
            LOG(1, L"MoveFLITo failed STATUS=0x%X", result);
        return result;
    }

    HRESULT Shift(const Item& item) {
        files_.RemoveItem(item);
        COpenFile file(context_.volume, files_.GetFullPath(item));
        if (CCommon::IsUnmovableFile(file.Path()))
            return kFileUnmovable;

        const SProgress standstill{progress_, progress_};
        HRESULT result = OpenAndLocate(file, "CDefragmentation::ShiftFileAt");
        if (SUCCEEDED(result))
            result = MoveFileW(context_, file, clusters_, standstill);
        if (FAILED(result))
            return result;
        const HRESULT lowered = MoveFileDown(context_, file, standstill);
        return lowered == kNoFreeBlock ? result : lowered;
    }

    SMoveContext& context_;
    CDefragFileList& files_;
    const int64_t clusters_ = context_.volume.GetClusterCount();
    double progress_ = 0;
};

}  // namespace

HRESULT DefragmentFreeSpace(SMoveContext& context, CDefragFileList& files) {
    LOG_SCOPE();
    LOG(1, L"DefragmentFreeSpace for volume %c: started", context.volume.GetLetter());
    context.reporter.Report(kType, EOperationState::Started);
    CFreeSpacePass(context, files).Run();
    if (!ReportEnd(context.reporter, kType, true))
        return E_ABORT;
    LOG(1, L"DefragmentFreeSpace ended");
    return S_OK;
}

}  // namespace CDefragmentation
