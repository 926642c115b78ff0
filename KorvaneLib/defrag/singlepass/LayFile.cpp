#include "KorvaneLib/defrag/singlepass/LayFile.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/singlepass/ClearUpwards.h"

namespace DefragVolumeSinglePassHelper {
namespace {

constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::LayFileAt";

// Where a move really put the data is always taken from the collection, never assumed.
class CUpwardLaying {
public:
    CUpwardLaying(SPassState& pass, const SLaidFile& laid, int64_t startLcn)
        : pass_(pass), laid_(laid), destinationEnd_(startLcn + laid.item.allocatedClusters), cursor_(startLcn) {}

    HRESULT Run(int64_t& endLcn) {
        while (cursor_ < pass_.clusterCount) {
            if (nextVcn_ >= laid_.item.virtualClusters) {
                LOG(3, L"Laying file \"%s\" finished at %I64d.", laid_.file.Path(), cursor_);
                endLcn = cursor_;
                return S_OK;
            }
            if (const HRESULT result = Advance(); FAILED(result))
                return result;
        }
        LOG(3, L"End of volume reached at %I64d, clusters: %I64d.", cursor_, pass_.clusterCount);
        return E_FAIL;
    }

private:
    HRESULT Advance() {
        const Fragment* piece = pass_.FindPiece(laid_.item, nextVcn_, kLogFunction);
        if (!piece || !laid_.file.Extents().IsLoaded())
            return E_FAIL;
        if (piece->Contains(cursor_)) {
            cursor_ = piece->EndLcn();
            nextVcn_ = piece->EndVcn();
            return S_OK;
        }
        const SFilePart part = PartThatFits(FreeAtCursor());
        return part.IsEmpty() ? MakeRoom()
                              : pass_.LayPart(laid_.file, part, cursor_, laid_.progressTarget, kLogFunction);
    }

    int64_t FreeAtCursor() const {
        const SClusterRange room{cursor_, cursor_ + laid_.item.allocatedClusters};
        return pass_.freeSpace.RunLength(EClusterState::Free, room, EDirection::Up);
    }

    SFilePart PartThatFits(int64_t room) const {
        return laid_.file.Runs().FirstPart({nextVcn_, laid_.item.virtualClusters}, room);
    }

    HRESULT MakeRoom() {
        const int64_t wanted = std::max(PartThatFits(kMaxClustersCleared).clusters, SmallestBlockFor(laid_.item));
        const HRESULT result = MakeFreeSpace(pass_, laid_, {cursor_, cursor_ + wanted}, destinationEnd_);
        if (const int64_t free = FreeAtCursor(); SUCCEEDED(result) && PartThatFits(free).IsEmpty())
            StepOverObstacle(cursor_ + free);
        return result;
    }

    // The file goes on behind it.
    void StepOverObstacle(int64_t lcn) {
        if (const Fragment* intruder = pass_.collection.FindFragmentAt(lcn)) {
            LOG(3, L"Intruder fragment (\"%s\", %I64d, %I64d, %I64d) detected at %I64d.",
                intruder->owner->GetFullPath(), intruder->lcn, intruder->vcn, intruder->count, lcn);
            LOG(3, L"Skipping unmovable fragment %I64d:%I64d.", intruder->lcn, intruder->count);
            const bool isNextPiece = intruder == pass_.collection.FindFragmentByVcn(laid_.item, nextVcn_);
            cursor_ = isNextPiece ? lcn : intruder->EndLcn();
        } else {
            const int64_t unknown = pass_.CountUnknownClusters(lcn, EDirection::Up);
            LOG(3, L"Found block of unknown clusters at %I64d:%I64d.", lcn, unknown);
            cursor_ = lcn + unknown;
        }
    }

    SPassState& pass_;
    const SLaidFile laid_;
    const int64_t destinationEnd_;
    int64_t cursor_;
    int64_t nextVcn_ = 0;
};

}  // namespace

HRESULT LayFileAt(SPassState& pass, const Item& item, int64_t startLcn, double progressTarget, int64_t& endLcn) {
    COpenFile file(pass.context.volume, item);
    if (const HRESULT opened = pass.OpenToLay(item, file, kLogFunction); FAILED(opened))
        return opened;
    const SFileFragment& first = file.Extents().front();
    LOG(2, L"Laying file \"%s\" (start at %I64d, %I64d, %I64d) at %I64d, length: %I64d.", file.Path(), first.lcn,
        int64_t{0}, first.LcnCount, startLcn, item.allocatedClusters);
    return CUpwardLaying(pass, {item, file, progressTarget}, startLcn).Run(endLcn);
}

}  // namespace DefragVolumeSinglePassHelper
