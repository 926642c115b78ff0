#include "KorvaneLib/defrag/singlepass/ReverseLayFile.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/singlepass/ClearDownwards.h"

namespace DefragVolumeSinglePassHelper {
namespace {

// Compressed and sparse files are laid in whole units, and their lines say so.
const char* LogNameFor(const Item& file) {
    return IsCompressed(file) ? "DefragVolumeSinglePassHelper::SimpleCompressedReverseLayFileAt"
                              : "DefragVolumeSinglePassHelper::ReverseLayFileAt";
}

// As the laying upwards, mirrored: its first part to arrive holds all of the file's last piece, and it goes round an
// obstacle only while the file would still be in no more pieces than before, should it stop there.
class CDownwardLaying {
public:
    CDownwardLaying(SPassState& pass, const SLaidFile& laid, int64_t& skipLcn)
        : pass_(pass), laid_(laid), skipLcn_(skipLcn) {
        if (const auto pieces = pass.collection.FragmentsOf(laid.item); !pieces.empty())
            lastPieceVcn_ = std::prev(pieces.end())->vcn;
    }

    HRESULT Run() {
        while (unplacedEndVcn_ > 0) {
            if (cursor_ <= pass_.currentFrontLcn) {
                LOG_AS(logName_, 3, L"Reached current front location at: %I64d", cursor_);
                return E_FAIL;
            }
            if (!pass_.MayGoOn(logName_))
                return E_ABORT;
            if (const HRESULT result = Advance(); FAILED(result))
                return result;
        }
        skipLcn_ = cursor_;
        return S_OK;
    }

private:
    HRESULT Advance() {
        const Fragment* piece = pass_.FindPiece(laid_.item, unplacedEndVcn_ - 1, logName_);
        if (!piece || !laid_.file.Extents().IsLoaded())
            return E_FAIL;
        if (piece->Contains(cursor_)) {
            LOG_AS(logName_, 3, L"Vcn: %I64d of length: %I64d is in place", piece->vcn, piece->count);
            cursor_ = piece->lcn - 1;
            unplacedEndVcn_ = piece->vcn;
            return S_OK;
        }
        const int64_t free = FreeAtCursor();
        return free >= smallestBlock_ && !PartThatFits(free).IsEmpty() ? Place(free) : MakeRoom();
    }

    int64_t FreeAtCursor() const {
        const int64_t enough = std::max(laid_.item.allocatedClusters, smallestBlock_);
        const SClusterRange room{std::max(cursor_ - enough, pass_.currentFrontLcn) + 1, cursor_ + 1};
        return pass_.freeSpace.RunLength(EClusterState::Free, room, EDirection::Down);
    }

    // Nothing, rather than a part that would cut the file's last piece in two.
    SFilePart PartThatFits(int64_t room) const {
        const SFilePart part = laid_.file.Runs().LastPart({0, unplacedEndVcn_}, room);
        return part.vcn > lastPieceVcn_ ? SFilePart{} : part;
    }

    HRESULT Place(int64_t free) {
        LOG_AS(logName_, 3, L"Free block available: <%I64d, %I64d>", cursor_ + 1 - free, cursor_);
        const SFilePart part = PartThatFits(free);
        const int64_t target = cursor_ + 1 - part.clusters;
        LOG_AS(logName_, 3, L"Laying %I64d clusters from file: %s at lcn: %I64d, starting from vcn: %I64d",
               part.clusters, laid_.file.Path(), target, part.vcn);
        const HRESULT result = pass_.LayPart(laid_.file, part, target, laid_.progressTarget, logName_);
        if (result == S_OK && Logger::IsEnabled(3))
            LogLandingEnd(part);
        return result == S_FALSE ? E_FAIL : result;
    }

    // Whether the piece that now holds the part's last cluster ends where the part was meant to end.
    void LogLandingEnd(const SFilePart& part) const {
        const int64_t end = cursor_ + 1;
        if (const Fragment* piece = pass_.collection.FindFragmentByVcn(laid_.item, part.vcn + part.length - 1)) {
            LOG_AS(logName_, 3, L"currentLcn: %I64d > one: %I64d && currentLcn: %I64d <= two: %I64d", end, piece->lcn,
                   end, piece->EndLcn());
        }
    }

    HRESULT MakeRoom() {
        const int64_t wanted = std::max(PartThatFits(kMaxClustersCleared).clusters, smallestBlock_);
        LOG_AS(logName_, 3, L"Trying to free the block at %I64d, length: %I64d)", cursor_ - wanted, wanted);
        const HRESULT result = MakeFreeSpaceUsingZones(pass_, laid_, {cursor_ + 1 - wanted, cursor_ + 1}, skipLcn_);
        if (EndsThePass(result))
            return result;
        const int64_t free = FreeAtCursor();
        if (free >= smallestBlock_ && !PartThatFits(free).IsEmpty())
            return S_OK;
        if (FAILED(result))
            return GoOnAt(skipLcn_);

        LOG_AS(logName_, 3, L"Freeing space failed");
        if (pass_.collection.FindFragmentAt(cursor_))
            return E_FAIL;
        const int64_t unknown = pass_.CountUnknownClusters(cursor_ - free, EDirection::Down);
        LOG_AS(logName_, 3, L"Found block of unknown clusters at %I64d:%I64d.", cursor_ - free - unknown + 1, unknown);
        return GoOnAt(cursor_ - free - unknown);
    }

    HRESULT GoOnAt(int64_t lcn) {
        if (unplacedEndVcn_ < laid_.item.virtualClusters) {
            if (stretches_ + 1 + PiecesLeft() > piecesBefore_) {
                LOG_AS(logName_, 3, L"Laid round it, file \"%s\" would be in more pieces.", laid_.file.Path());
                skipLcn_ = -1;  // The room above is still there for another file.
                return E_FAIL;
            }
            ++stretches_;
        }
        pass_.currentBackLcn = cursor_ = lcn;
        return S_OK;
    }

    int64_t PiecesLeft() const {
        const auto pieces = pass_.collection.FragmentsOf(laid_.item);
        return std::ranges::count_if(pieces, [&](const Fragment& piece) { return piece.vcn < unplacedEndVcn_; });
    }

    SPassState& pass_;
    const SLaidFile laid_;
    int64_t& skipLcn_;
    const char* const logName_ = LogNameFor(laid_.item);
    const int64_t smallestBlock_ = SmallestBlockFor(laid_.item);
    int64_t cursor_ = pass_.currentBackLcn;
    int64_t unplacedEndVcn_ = laid_.item.virtualClusters;
    int64_t lastPieceVcn_ = 0;
    const int64_t piecesBefore_ = laid_.item.fragmentCount;
    int64_t stretches_ = 1;
};

}  // namespace

HRESULT ReverseLayFileAt(SPassState& pass, const Item& item, double progressTarget, int64_t& skipLcn) {
    COpenFile file(pass.context.volume, item);
    const char* const logName = LogNameFor(item);
    if (const HRESULT opened = pass.OpenToLay(item, file, logName); FAILED(opened))
        return opened;
    const wchar_t* kind = IsCompressed(item) ? L"compressed file" : L"file";
    const SFileFragment& first = file.Extents().front();
    LOG_AS(logName, 2, L"Laying %s \"%s\" (start at %I64d, %I64d, %I64d) at %I64d, length: %I64d.", kind, file.Path(),
           first.lcn, int64_t{0}, first.LcnCount, pass.currentBackLcn, item.allocatedClusters);
    pass.ReportSinglePassProgress();

    const HRESULT result = pass.KeepingPieces(file, [&] {
        return CDownwardLaying(pass, {item, file, progressTarget}, skipLcn).Run();
    });
    if (SUCCEEDED(result))
        LOG_AS(logName, 3, L"Reverse laying %s \"%s\" finished at %I64d.", kind, file.Path(), skipLcn);
    return result;
}

}  // namespace DefragVolumeSinglePassHelper
