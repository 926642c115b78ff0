#include "KorvaneLib/defrag/singlepass/LayFile.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/singlepass/ClearUpwards.h"

namespace DefragVolumeSinglePassHelper {
namespace {

constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::LayFileAt";

// Where a move really put the data is always taken from the collection, never assumed.
//
// What is laid lies in a few stretches from the start, followed by the rest of the file as it was. The laying may stop
// at any move, so it goes round an obstacle only while the stretches and the rest would still make no more pieces
// than the file had; and its first part to arrive holds all of the file's first piece, which it would otherwise cut.
class CUpwardLaying {
public:
    CUpwardLaying(SPassState& pass, const SLaidFile& laid, int64_t startLcn)
        : pass_(pass), laid_(laid), destinationEnd_(startLcn + laid.item.allocatedClusters), cursor_(startLcn) {
        // A sparse file's first piece may begin after a hole.
        if (const auto pieces = pass.collection.FragmentsOf(laid.item); !pieces.empty())
            firstPieceEndVcn_ = pieces.begin()->EndVcn();
    }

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
        // Laid round what stood in its way, the file found no room before the end; elsewhere it may.
        LOG(3, L"End of volume reached at %I64d, clusters: %I64d.", cursor_, pass_.clusterCount);
        return kNoFreeBlock;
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

    // Nothing, rather than a part that would cut the file's first piece in two; unless the rest of that piece is all
    // that stands in the way, and will follow into the room that the part leaves.
    SFilePart PartThatFits(int64_t room) const {
        const SFilePart part = laid_.file.Runs().FirstPart({nextVcn_, laid_.item.virtualClusters}, room);
        const int64_t partEnd = part.vcn + part.length;
        if (partEnd >= firstPieceEndVcn_)
            return part;
        // A file with holes moves in whole units, for which the room that a part leaves may be too small.
        const bool restFollows =
            !IsCompressed(laid_.item) && IsOnlyPieceAhead(pass_.collection.FindFragmentByVcn(laid_.item, partEnd));
        return restFollows ? part : SFilePart{};
    }

    bool IsOnlyPieceAhead(const Fragment* piece) const {
        if (!piece)
            return false;
        for (int64_t lcn = cursor_;;) {
            lcn += pass_.freeSpace.RunLength(EClusterState::Free, {lcn, destinationEnd_}, EDirection::Up);
            if (lcn >= destinationEnd_)
                return true;
            if (!piece->Contains(lcn))
                return false;
            lcn = piece->EndLcn();
        }
    }

    HRESULT MakeRoom() {
        const int64_t wanted = std::max(PartThatFits(kMaxClustersCleared).clusters, SmallestBlockFor(laid_.item));
        const HRESULT result = MakeFreeSpace(pass_, laid_, {cursor_, cursor_ + wanted}, destinationEnd_);
        if (const int64_t free = FreeAtCursor(); SUCCEEDED(result) && PartThatFits(free).IsEmpty())
            return MeetObstacle(cursor_ + free);
        return result;
    }

    // The file goes on behind it, or else isn't laid here.
    HRESULT MeetObstacle(int64_t lcn) {
        int64_t behind = 0;
        if (const Fragment* intruder = pass_.collection.FindFragmentAt(lcn)) {
            LOG(3, L"Intruder fragment (\"%s\", %I64d, %I64d, %I64d) detected at %I64d.",
                intruder->owner->GetFullPath(), intruder->lcn, intruder->vcn, intruder->count, lcn);
            if (intruder == pass_.collection.FindFragmentByVcn(laid_.item, nextVcn_)) {
                // Free clusters before it would part what is laid from the rest.
                if (lcn > cursor_ && stretches_ + PiecesLeft() > piecesBefore_)
                    return kNoFreeBlock;
                stretches_ += lcn > cursor_ ? 1 : 0;
                cursor_ = lcn;
                return S_OK;
            }
            LOG(3, L"Skipping unmovable fragment %I64d:%I64d.", intruder->lcn, intruder->count);
            behind = intruder->EndLcn();
        } else {
            const int64_t unknown = pass_.CountUnknownClusters(lcn, EDirection::Up);
            LOG(3, L"Found block of unknown clusters at %I64d:%I64d.", lcn, unknown);
            behind = lcn + unknown;
        }
        if (stretches_ + 1 + PiecesLeft() > piecesBefore_) {
            LOG(3, L"Laid round it, file \"%s\" would be in more pieces.", laid_.file.Path());
            return kNoFreeBlock;
        }
        ++stretches_;
        cursor_ = behind;
        return S_OK;
    }

    int64_t PiecesLeft() const {
        const auto pieces = pass_.collection.FragmentsOf(laid_.item);
        return std::ranges::count_if(pieces, [&](const Fragment& piece) { return piece.EndVcn() > nextVcn_; });
    }

    SPassState& pass_;
    const SLaidFile laid_;
    const int64_t destinationEnd_;
    int64_t cursor_;
    int64_t nextVcn_ = 0;
    int64_t firstPieceEndVcn_ = 0;
    const int64_t piecesBefore_ = laid_.item.fragmentCount;
    int64_t stretches_ = 1;
};

}  // namespace

HRESULT LayFileAt(SPassState& pass, const Item& item, int64_t startLcn, double progressTarget, int64_t& endLcn) {
    COpenFile file(pass.context.volume, item);
    if (const HRESULT opened = pass.OpenToLay(item, file, kLogFunction); FAILED(opened))
        return opened;
    const SFileFragment& first = file.Extents().front();
    LOG(2, L"Laying file \"%s\" (start at %I64d, %I64d, %I64d) at %I64d, length: %I64d.", file.Path(), first.lcn,
        int64_t{0}, first.LcnCount, startLcn, item.allocatedClusters);
    return pass.KeepingPieces(file, [&] {
        return CUpwardLaying(pass, {item, file, progressTarget}, startLcn).Run(endLcn);
    });
}

}  // namespace DefragVolumeSinglePassHelper
