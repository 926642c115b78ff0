#include "KorvaneLib/defrag/singlepass/RoomForWhole.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/singlepass/Intruders.h"
#include "KorvaneLib/defrag/singlepass/LayFile.h"

namespace DefragVolumeSinglePassHelper {
namespace {

constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::LayWhereRoomCanBeMade";

// A place that turns out to be too tight gives way to the next cheapest, a few times.
constexpr size_t kMostPlacesTried = 3;
// Each look at where the pieces in a place would go reads the whole volume's map.
constexpr size_t kMostPlacesWeighed = 256;

// A stretch of clusters of one kind: free, of the file itself, of another file that can make way, or in the way.
struct SStretch {
    SClusterRange clusters;
    int64_t toPush = 0;  // the clusters that are to make way, unless they are the file's own and in place
    bool isWall = false;
    bool isFree = false;
};

// A piece of the file itself stays only where the file laid whole puts it; elsewhere it makes way like any other, or,
// when it can't move, rules out the place.
struct SOwnPiece {
    size_t stretch = 0;
    int64_t offset = 0;  // of its first cluster in the file laid whole
    bool isPinned = false;
};

// The clusters of the file's pieces before the given one: holes take none.
int64_t OffsetWhenWhole(const SPassState& pass, const Fragment& piece) {
    int64_t offset = 0;
    for (const Fragment& before : pass.collection.FragmentsOf(*piece.owner)) {
        if (before.vcn < piece.vcn)
            offset += before.count;
    }
    return offset;
}

bool IsInPlace(const SPassState& pass, const Fragment& piece, int64_t start) {
    return piece.lcn - OffsetWhenWhole(pass, piece) == start;
}

struct SPlace {
    int64_t start = 0;
    int64_t toPush = 0;
    size_t firstStretch = 0;
    size_t endStretch = 0;  // after the last that it reaches into
};

class CPlaceSearch {
public:
    CPlaceSearch(SPassState& pass, const Item& file) : pass_(pass), file_(file) {}

    // The place with the fewest clusters to push aside, of those not tried yet.
    std::optional<SPlace> Run(const std::vector<int64_t>& tried) {
        MapVolume();
        std::vector<SPlace> candidates = FindPlaces();
        std::erase_if(candidates,
                      [&](const SPlace& place) { return std::ranges::find(tried, place.start) != tried.end(); });
        std::ranges::stable_sort(candidates, {}, &SPlace::toPush);
        for (size_t weighed = 0; weighed < std::min(candidates.size(), kMostPlacesWeighed); ++weighed) {
            if (HasRoomForIntruders(candidates[weighed]))
                return candidates[weighed];
        }
        return std::nullopt;
    }

private:
    void AddGap(SClusterRange gap) {
        while (!gap.IsEmpty()) {
            const int64_t free = pass_.freeSpace.RunLength(EClusterState::Free, gap, EDirection::Up);
            if (free > 0) {
                stretches_.push_back({{gap.start, gap.start + free}, 0, false, true});
                freeClusters_ += free;
            }
            gap.start += free;
            const int64_t used = pass_.freeSpace.RunLength(EClusterState::Used, gap, EDirection::Up);
            if (used > 0)
                stretches_.push_back({{gap.start, gap.start + used}, 0, true, false});
            gap.start += used;
        }
    }

    void MapVolume() {
        int64_t mapped = 0;
        for (const Fragment& fragment : pass_.collection.ByLcn()) {
            if (fragment.lcn < mapped)
                continue;  // the volume's records contest these clusters, which the moves never touch
            AddGap({mapped, fragment.lcn});
            const bool own = fragment.owner == &file_;
            const bool canMakeWay = CanPushAside(pass_, fragment) && (own || !pass_.files.IsLarge(*fragment.owner));
            if (own)
                ownPieces_.push_back({stretches_.size(), OffsetWhenWhole(pass_, fragment), !canMakeWay});
            stretches_.push_back({{fragment.lcn, fragment.EndLcn()}, fragment.count, !canMakeWay, false});
            mapped = fragment.EndLcn();
        }
        AddGap({mapped, pass_.clusterCount});
    }

    bool IsInPlace(const SOwnPiece& piece, int64_t start) const {
        return stretches_[piece.stretch].clusters.start - piece.offset == start;
    }

    // What the file's own pieces that lie in place take off the counts of a place that begins at the start.
    void CountOwnInPlace(int64_t start, int64_t& toPush, int64_t& walls) const {
        for (const SOwnPiece& piece : ownPieces_) {
            if (IsInPlace(piece, start)) {
                toPush -= stretches_[piece.stretch].toPush;
                walls -= piece.isPinned ? 1 : 0;
            }
        }
    }

    // A piece of the file that can't move stays where it is, inside the place or not.
    bool KeepsPinnedInPlace(int64_t start) const {
        return std::ranges::all_of(ownPieces_,
                                   [&](const SOwnPiece& piece) { return !piece.isPinned || IsInPlace(piece, start); });
    }

    // Each place begins where a stretch does, and holds no wall. What is pushed aside needs as much room outside it.
    std::vector<SPlace> FindPlaces() const {
        const int64_t size = file_.allocatedClusters;
        std::vector<SPlace> places;
        size_t end = 0;
        int64_t toPush = 0, freeInside = 0, walls = 0;
        for (size_t first = 0; first < stretches_.size(); ++first) {
            const int64_t start = stretches_[first].clusters.start;
            if (start + size > pass_.clusterCount)
                break;
            for (; end < stretches_.size() && stretches_[end].clusters.start < start + size; ++end)
                Count(stretches_[end], +1, toPush, freeInside, walls);
            // The last free stretch may reach beyond the place, and that part is room for what is pushed aside.
            const SStretch& last = stretches_[end - 1];
            const int64_t freeBeyond = last.isFree ? std::max<int64_t>(0, last.clusters.end - (start + size)) : 0;
            int64_t placeToPush = toPush, placeWalls = walls;
            CountOwnInPlace(start, placeToPush, placeWalls);
            if (placeWalls == 0 && KeepsPinnedInPlace(start) &&
                placeToPush <= freeClusters_ - (freeInside - freeBeyond))
                places.push_back({start, placeToPush, first, end});
            Count(stretches_[first], -1, toPush, freeInside, walls);
        }
        return places;
    }

    // Whether each piece of another file in the place, from the largest, fits whole into what is free outside it,
    // taking the highest room first as the clearing does.
    bool HasRoomForIntruders(const SPlace& place) const {
        const SClusterRange clusters{place.start, place.start + file_.allocatedClusters};
        std::vector<int64_t> intruders;
        for (size_t stretch = place.firstStretch; stretch < place.endStretch; ++stretch) {
            const auto own = std::ranges::find(ownPieces_, stretch, &SOwnPiece::stretch);
            if (stretches_[stretch].toPush > 0 && (own == ownPieces_.end() || !IsInPlace(*own, place.start)))
                intruders.push_back(stretches_[stretch].toPush);
        }
        if (intruders.empty())
            return true;
        std::ranges::sort(intruders, std::greater{});
        std::vector<SClusterRange> room;
        for (auto stretch = stretches_.rbegin(); stretch != stretches_.rend(); ++stretch) {
            if (!stretch->isFree)
                continue;
            for (const SClusterRange& outside :
                 {SClusterRange{clusters.end, pass_.clusterCount}, {0, clusters.start}}) {
                if (const SClusterRange part = stretch->clusters.ClippedTo(outside); !part.IsEmpty())
                    room.push_back(part);
            }
        }
        for (const int64_t intruder : intruders) {
            const auto fit =
                std::ranges::find_if(room, [&](const SClusterRange& run) { return run.Length() >= intruder; });
            if (fit == room.end())
                return false;
            fit->start += intruder;
        }
        return true;
    }

    static void Count(const SStretch& stretch, int sign, int64_t& toPush, int64_t& freeInside, int64_t& walls) {
        toPush += sign * stretch.toPush;
        freeInside += sign * (stretch.isFree ? stretch.clusters.Length() : 0);
        walls += sign * (stretch.isWall ? 1 : 0);
    }

    SPassState& pass_;
    const Item& file_;
    std::vector<SStretch> stretches_;
    std::vector<SOwnPiece> ownPieces_;
    int64_t freeClusters_ = 0;
};

// The pieces of other files in the place, and those of the file itself that lie out of place there, the largest first;
// none when something there can't make way.
std::optional<std::vector<Fragment>> FindIntruders(SPassState& pass, const Item& item, const SClusterRange& place) {
    std::vector<Fragment> intruders;
    for (int64_t lcn = place.start;;) {
        lcn += pass.freeSpace.RunLength(EClusterState::Free, {lcn, place.end}, EDirection::Up);
        if (lcn >= place.end)
            break;
        const Fragment* found = pass.collection.FindFragmentAt(lcn);
        if (!found) {
            LOG(3, L"Found unknown cluster at %I64d.", lcn);
            return std::nullopt;
        }
        if (found->owner != &item || !IsInPlace(pass, *found, place.start)) {
            LogIntruder(pass, *found, found->count, lcn);
            if (!CanPushAside(pass, *found)) {
                LOG(3, L"Unmovable fragment.");
                return std::nullopt;
            }
            intruders.push_back(*found);
        }
        lcn = found->EndLcn();
    }
    std::ranges::stable_sort(intruders, std::greater{}, &Fragment::count);
    return intruders;
}

// Pushes every piece of another file out of the place, each whole into the highest free block outside that holds it,
// in the order in which the search for the place found room for them.
HRESULT ClearPlace(SPassState& pass, const Item& item, const SClusterRange& place, double progressTarget) {
    const std::optional<std::vector<Fragment>> intruders = FindIntruders(pass, item, place);
    if (!intruders)
        return kNoFreeBlock;
    COpenFile file(pass.context.volume, item);
    if (std::ranges::find(*intruders, &item, &Fragment::owner) != intruders->end()) {
        if (const HRESULT opened = OpenAndLocate(file, kLogFunction); FAILED(opened))
            return opened;
    }
    const SLaidFile laid{item, file, progressTarget};
    for (const Fragment& intruder : *intruders) {
        SClusterRange refuge = pass.freeSpace.FindFit(intruder.count, {place.end, pass.clusterCount}, EDirection::Down);
        if (refuge.IsEmpty())
            refuge = pass.freeSpace.FindFit(intruder.count, {0, place.start}, EDirection::Down);
        if (refuge.IsEmpty()) {
            LOG(3, L"Didn't find a free block.");
            return kNoFreeBlock;
        }
        const SEviction eviction = Evict(pass, laid, intruder, EDirection::Up, intruder.lcn, refuge);
        if (eviction.result == E_ABORT)
            return E_ABORT;
        if (!eviction.freed)
            return kNoFreeBlock;
    }
    return S_OK;
}

// A file that is still in pieces once the walk is done, and the tries that left it so.
struct SCandidate {
    const Item* file = nullptr;
    int failedTries = 0;
};

// Laying a file whole changes the room for the others, so one that finds none may yet find it after another is laid.
constexpr int kMostTriesPerFile = 3;

std::vector<SCandidate> FindFilesInPieces(const SPassState& pass) {
    std::vector<SCandidate> candidates;
    for (const Fragment& fragment : pass.collection.ByOwner()) {
        const Item& file = *fragment.owner;
        if (fragment.vcn == 0 && file.fragmentCount > 1 && !(pass.zones && pass.files.IsLarge(file)))
            candidates.push_back({&file});
    }
    return candidates;
}

bool IsStillToLay(const SPassState& pass, const SCandidate& candidate) {
    const Item& file = *candidate.file;
    return file.fragmentCount > 1 && pass.files.IsMovable(file) && candidate.failedTries < kMostTriesPerFile;
}

// Tries each file once, in the order of the collection; the count of those laid whole, or none after a stop.
std::optional<size_t> LayRound(SPassState& pass, std::vector<SCandidate>& candidates) {
    size_t laid = 0;
    for (SCandidate& candidate : candidates) {
        const Item& file = *candidate.file;
        const HRESULT result = LayWhereRoomCanBeMade(pass, file, pass.progress);
        if (result == E_ABORT)
            return std::nullopt;
        if (FAILED(result) && result != kNoFreeBlock)
            pass.files.LeaveAlone(file);
        if (file.fragmentCount > 1)
            ++candidate.failedTries;
        else
            ++laid;
    }
    return laid;
}

}  // namespace

HRESULT LayWhereRoomCanBeMade(SPassState& pass, const Item& file, double progressTarget) {
    HRESULT result = kNoFreeBlock;
    std::vector<int64_t> tried;
    // A try that fails has changed the room, by what it pushed aside and by a piece that refused to move, so the next
    // place is sought afresh.
    while (tried.size() < kMostPlacesTried) {
        const std::optional<SPlace> place = CPlaceSearch(pass, file).Run(tried);
        if (!place)
            break;
        tried.push_back(place->start);
        LOG(2,
            L"Making room for file \"%s\" whole at %I64d, length: %I64d, with %I64d clusters of others to push aside.",
            file.GetFullPath(), place->start, file.allocatedClusters, place->toPush);
        result = ClearPlace(pass, file, {place->start, place->start + file.allocatedClusters}, progressTarget);
        if (result == kNoFreeBlock)
            continue;
        if (FAILED(result))
            return result;
        int64_t end = 0;
        result = LayFileAt(pass, file, place->start, progressTarget, end);
        if (result != kNoFreeBlock)
            break;
    }
    return result;
}

HRESULT MakeWholeWhereRoomAllows(SPassState& pass) {
    std::vector<SCandidate> candidates = FindFilesInPieces(pass);
    // Each round but the last lays a file whole, and each file has a few tries, so the rounds end.
    const size_t mostRounds = candidates.size();
    for (size_t round = 0; round < mostRounds; ++round) {
        std::erase_if(candidates, [&](const SCandidate& candidate) { return !IsStillToLay(pass, candidate); });
        if (candidates.empty())
            break;
        LOG(2, L"Looking for room for %d files still in pieces after %d refused moves.",
            static_cast<int>(candidates.size()), pass.context.refusedMoves);
        const std::optional<size_t> laid = LayRound(pass, candidates);
        if (!laid)
            return E_ABORT;
        if (*laid == 0)
            break;
    }
    return S_OK;
}

}  // namespace DefragVolumeSinglePassHelper
