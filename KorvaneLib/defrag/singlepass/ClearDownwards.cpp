#include "KorvaneLib/defrag/singlepass/ClearDownwards.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/singlepass/LayFile.h"

namespace DefragVolumeSinglePassHelper {
namespace {

constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::MakeFreeSpaceUsingZones";

// A file of up to this size is not just pushed aside, but laid whole among the small files.
constexpr int64_t kMaxClustersLaidAtHome = 32;

class CDownwardClearing {
public:
    CDownwardClearing(SPassState& pass, const SLaidFile& laid, const SClusterRange& range, int64_t& skipLcn)
        : pass_(pass), laid_(laid), range_(range), skipLcn_(skipLcn) {}

    HRESULT Run() {
        HRESULT result = S_OK;
        while (result == S_OK) {
            if (!pass_.MayGoOn(kLogFunction))
                return E_ABORT;
            rest_.end -= pass_.freeSpace.RunLength(EClusterState::Free, rest_, EDirection::Down);
            if (rest_.IsEmpty())
                break;
            result = ClearCluster(rest_.end - 1);
        }
        return result;
    }

private:
    int64_t Freed() const { return range_.end - rest_.end; }

    // An intruder that stays is no failure when the file can make use of what has been freed.
    HRESULT EndAtStuckIntruder(HRESULT error) const { return Freed() >= smallestBlock_ ? S_FALSE : error; }

    // S_FALSE when the clearing ends at this cluster.
    HRESULT ClearCluster(int64_t lcn) {
        const Fragment* found = pass_.collection.FindFragmentAt(lcn);
        if (!found) {
            LOG(3, L"Found unknown cluster at %I64d.", lcn);
            return S_FALSE;
        }
        const Fragment intruder = *found;
        skipLcn_ = intruder.lcn - 1;
        LogIntruder(pass_, intruder, intruder.count, lcn);
        if (!CanPushAside(pass_, intruder)) {
            LOG(3, L"Unmovable fragment. Free block size: %I64d. Setting skip to: %I64d", Freed(), skipLcn_);
            return EndAtStuckIntruder(E_ACCESSDENIED);
        }
        const HRESULT laid = LayAtHome(*intruder.owner);
        if (laid == E_ABORT)
            return laid;
        return laid == S_OK && !StillHolds(*intruder.owner, lcn) ? S_OK : PushAside(intruder, lcn);
    }

    bool StillHolds(const Item& file, int64_t lcn) const {
        const Fragment* fragment = pass_.collection.FindFragmentAt(lcn);
        return fragment && fragment->owner == &file;
    }

    // S_FALSE for a file that gets no home.
    HRESULT LayAtHome(const Item& file) {
        const auto [smallEnd, largeStart] = zones_;
        const int64_t size = file.allocatedClusters;
        if (smallEnd <= 0 || largeStart <= 0 || pass_.files.IsLarge(file) || size > kMaxClustersLaidAtHome)
            return S_FALSE;
        // From a home inside the range the file would be driven out again, for ever.
        const SClusterRange area{pass_.currentFrontLcn, std::min(smallEnd + 1, range_.start)};
        const SClusterRange home = pass_.freeSpace.FindFit(size, area, EDirection::Up);
        int64_t end = 0;
        return home.IsEmpty() ? S_FALSE : LayFileAt(pass_, file, home.start, laid_.progressTarget, end);
    }

    // The buffer comes first, then the small files' zone, and only then where the large files are still to go.
    SRefuge FindRefuge(int64_t wanted) const {
        const auto [smallEnd, largeStart] = zones_;
        const SSearchArea areas[] = {{{smallEnd, largeStart + 1}, EDirection::Up},
                                     {{pass_.currentFrontLcn, smallEnd + 1}, EDirection::Down},
                                     {{largeStart, range_.start - 1}, EDirection::Up}};
        return FindLongestRefuge(pass_, areas, {0, rest_.end}, wanted);
    }

    HRESULT PushAside(const Fragment& intruder, int64_t lcn) {
        // An intruder moves whole: a part of it left behind would be one more piece of its file.
        const int64_t wanted =
            std::max(std::clamp(intruder.count, std::max(smallestBlock_, SmallestBlockFor(*intruder.owner)),
                                kMaxIntruderClusters),
                     intruder.count);
        SRefuge refuge = FindRefuge(wanted);
        if (refuge.block.Length() < std::max(smallestBlock_, intruder.count)) {
            LOG(3, L"Didn't find a free block.");
            return S_FALSE;
        }
        if (!IsWorthMovingTo(refuge, wanted, Freed()))
            return S_FALSE;

        refuge.block.end -= refuge.block.Length() % smallestBlock_;
        const auto [result, freed] = Evict(pass_, laid_, intruder, EDirection::Down, lcn, refuge.block);
        if (result == E_INVALIDARG || result == E_ACCESSDENIED) {
            LOG(3, L"Moving intruder fragment (file: %s, at lcn: %I64d) returned %s. Marking fragment as unmovable",
                intruder.owner->GetFullPath(), intruder.lcn,
                result == E_INVALIDARG ? L"E_INVALIDARG" : L"E_ACCESSDENIED");
            pass_.files.MarkUnmovable(intruder);
            return EndAtStuckIntruder(result);
        }
        if (result == E_ABORT)
            return result;
        return freed ? S_OK : EndAtStuckIntruder(E_ACCESSDENIED);
    }

    SPassState& pass_;
    const SLaidFile& laid_;
    const SClusterRange range_;
    int64_t& skipLcn_;
    const SZones zones_ = *pass_.zones;
    const int64_t smallestBlock_ = SmallestBlockFor(laid_.item);
    SClusterRange rest_{std::max(range_.start, pass_.currentFrontLcn + 1), range_.end};
};

}  // namespace

HRESULT MakeFreeSpaceUsingZones(SPassState& pass, const SLaidFile& laid, const SClusterRange& range, int64_t& skipLcn) {
    return CDownwardClearing(pass, laid, range, skipLcn).Run();
}

}  // namespace DefragVolumeSinglePassHelper
