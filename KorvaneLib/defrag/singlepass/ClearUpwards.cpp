#include "KorvaneLib/defrag/singlepass/ClearUpwards.h"

#include <algorithm>
#include <array>

#include "KorvaneLib/Public/Common/Log.h"

namespace DefragVolumeSinglePassHelper {
namespace {

// Without zones the file's later pieces come along, and are joined on the way.
int64_t ClustersToEvict(const SPassState& pass, const Fragment& intruder) {
    if (pass.zones)
        return intruder.count;
    int64_t clusters = 0;
    for (const Fragment& piece : pass.collection.FragmentsOf(*intruder.owner))
        clusters += piece.vcn >= intruder.vcn ? piece.count : 0;
    return clusters;
}

// Where the laid file is to go, from the first cluster that is being cleared for it. What has been cleared already is
// the file's: an intruder pushed back into it would be pushed out again, and the file laid round it. Nor is the rest of
// the clearing a place to stay, up to where it ends: the scan would meet the intruder there again, and push it on a few
// clusters at a time.
struct SDestination {
    int64_t start;
    int64_t end;
    int64_t clearingEnd;
};

// The buffer comes first, then the large files' zone, and only then where the small files are still to go.
SRefuge FindRefugeInZones(SPassState& pass, int64_t wanted, int64_t lcn, const SDestination& destination) {
    const auto [smallEnd, largeStart] = *pass.zones;
    const SSearchArea areas[] = {{{smallEnd, largeStart + 1}, EDirection::Up},
                                 {{largeStart, pass.currentBackLcn + 1}, EDirection::Up},
                                 {{destination.end, smallEnd + 1}, EDirection::Down}};
    return FindLongestRefuge(pass, areas, {std::max(lcn, destination.clearingEnd), pass.clusterCount}, wanted);
}

// As high up as can be; else below the clusters that are being cleared; and last in what the laid file will take
// beyond them, when it is cleared a part at a time.
SRefuge FindRefugeAnywhere(SPassState& pass, int64_t wanted, int64_t whole, int64_t lcn,
                           const SDestination& destination) {
    const int64_t above = std::max(lcn, destination.clearingEnd);
    const std::array<SClusterRange, 3> ranges{
        {{std::max(above, destination.end), pass.clusterCount}, {0, destination.start}, {above, destination.end}}};
    if (Logger::GetLevel() == kLevelOfFreeBlockInfo && !pass.zones) {
        LOG_AS(ClearingLogName(pass), 3, L"Free block info: %s%s%s", pass.freeSpace.FormatFreeBlockInfo(ranges[0]),
               pass.freeSpace.FormatFreeBlockInfo(ranges[1]), pass.freeSpace.FormatFreeBlockInfo(ranges[2]));
    }
    for (size_t area = 0; area < ranges.size(); ++area) {
        const SClusterRange block = pass.freeSpace.FindFitOrLongest(wanted, ranges[area], EDirection::Down);
        if (block.Length() >= whole)
            return {block, area};
    }
    return {};
}

// The laid file can't go there then. The pass learns whether the volume has no free cluster left at all.
HRESULT NoRefuge(SPassState& pass) {
    LOG_AS(ClearingLogName(pass), 3, L"Didn't find a free block.");
    if (pass.freeSpace.FindFit(1, {0, pass.clusterCount}, EDirection::Down).IsEmpty())
        pass.ranOutOfRoom = true;
    return kNoFreeBlock;
}

// S_FALSE when the clearing ends at this cluster.
HRESULT ClearCluster(SPassState& pass, const SLaidFile& laid, int64_t lcn, int64_t freed,
                     const SDestination& destination) {
    const Fragment* intruder = pass.collection.FindFragmentAt(lcn);
    if (!intruder) {
        LOG_AS(ClearingLogName(pass), 3,
               pass.zones ? L"Fount unknown cluster at %I64d." : L"Found unknown cluster at %I64d.", lcn);
        return S_FALSE;
    }
    const int64_t clusters = ClustersToEvict(pass, *intruder);
    LogIntruder(pass, *intruder, clusters, lcn);
    if (!CanPushAside(pass, *intruder)) {
        LOG_AS(ClearingLogName(pass), 3, pass.zones ? L"Unomvable fragment." : L"Unmovable fragment.");
        return S_FALSE;
    }

    // An intruder moves whole: a part of it left behind would be one more piece of its file.
    const int64_t whole = intruder->count;
    const int64_t wanted =
        std::max(std::clamp(clusters, SmallestBlockFor(*intruder->owner), kMaxIntruderClusters), whole);
    SRefuge refuge = pass.zones ? FindRefugeInZones(pass, wanted, lcn, destination) : SRefuge{};
    if (refuge.block.IsEmpty())
        refuge = FindRefugeAnywhere(pass, wanted, whole, lcn, destination);
    // A piece of the laid file itself can do without: it moves up into what has been cleared before it, bit by bit.
    if (refuge.block.Length() < whole)
        return intruder->owner == &laid.item && freed > 0 ? S_FALSE : NoRefuge(pass);
    if (!IsWorthMovingTo(refuge, wanted, freed))
        return S_FALSE;

    const SEviction eviction = Evict(pass, laid, *intruder, EDirection::Up, lcn, refuge.block);
    if (eviction.result == E_ABORT)
        return E_ABORT;
    return eviction.freed ? S_OK : S_FALSE;
}

}  // namespace

HRESULT MakeFreeSpace(SPassState& pass, const SLaidFile& laid, const SClusterRange& range, int64_t destinationEnd) {
    if (!pass.zones) {
        LOG_AS(ClearingLogName(pass), 3, L"MakeFreeSpace from %I64d, length: %I64d, buffer: %I64d.", range.start,
               range.Length(), destinationEnd);
    }
    SClusterRange rest{range.start, std::min(range.end, pass.zones ? pass.currentBackLcn : pass.clusterCount)};
    HRESULT result = S_OK;
    while (result == S_OK) {
        rest.start += pass.freeSpace.RunLength(EClusterState::Free, rest, EDirection::Up);
        if (rest.IsEmpty())
            break;
        result =
            ClearCluster(pass, laid, rest.start, rest.start - range.start, {range.start, destinationEnd, rest.end});
    }
    LOG_AS(ClearingLogName(pass), 3, L"MakeFreeSpace finished for %I64d:%I64d, requested %I64d.", range.start,
           rest.start - range.start, range.Length());
    return result;
}

}  // namespace DefragVolumeSinglePassHelper
