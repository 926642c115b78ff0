#include "KorvaneLib/defrag/singlepass/LargeFiles.h"

#include <algorithm>
#include <string>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/singlepass/ReverseLayFile.h"

namespace DefragVolumeSinglePassHelper {
namespace {

// How much of the space between them each zone takes.
constexpr double kZoneGrowth = 0.1;

// A large file isn't moved to close a gap of less than this share of its size.
constexpr double kMinGapShare = 0.05;

constexpr char kAppendFileToEnd[] = "DefragVolumeSinglePassHelper::AppendFileToEnd";

std::wstring NameOf(const Item& file) {
    return std::wstring{file.name};
}

void LogNoFit(const Item& file, const SRoomAtEnd& room) {
    LOG_AS(kAppendFileToEnd, 3, L"Current file %s of size %I64d does not fit into potentially free block of size %I64d",
           NameOf(file), file.allocatedClusters, room.size);
}

void Widen(SClusterRange& range, const SClusterRange& part) {
    if (part.IsEmpty())
        return;
    range = range.IsEmpty() ? part : SClusterRange{std::min(range.start, part.start), std::max(range.end, part.end)};
}

// The first cluster of the range that is free or holds what could make way; the range's end when there is none.
int64_t FirstOpening(SPassState& pass, const SClusterRange& range) {
    int64_t lcn = range.start;
    while (lcn < range.end) {
        const Fragment* fragment = pass.collection.FindFragmentAt(lcn);
        if (pass.freeSpace.IsClusterFree(lcn) || (fragment && pass.files.IsFragmentMovable(*fragment)))
            return lcn;
        lcn = fragment ? fragment->EndLcn() : lcn + pass.CountUnknownClusters(lcn, EDirection::Up);
    }
    return range.end;
}

// Whether the file's pieces are in order, with nothing between them that could make way. What lies between that it
// looked at goes to the watched range.
bool IsFileInPlace(SPassState& pass, const Item& file, SClusterRange& watched) {
    const Fragment* previous = nullptr;
    int gaps = 0;
    for (const Fragment& piece : pass.collection.FragmentsOf(file)) {
        if (previous && piece.lcn < previous->EndLcn())
            return false;
        if (previous) {
            const SClusterRange gap{previous->EndLcn(), piece.lcn};
            const int64_t opening = FirstOpening(pass, gap);
            Widen(watched, {gap.start, std::min(opening + 1, gap.end)});
            if (opening < gap.end)
                return false;
            ++gaps;
        }
        previous = &piece;
    }
    // A file in one piece is in place wherever it lies, which needs no saying.
    if (gaps > 0)
        LOG(3, L"File %s is in place", NameOf(file));
    return true;
}

// The next cluster down that needs a look; where there is none, the one at which a scan by fragments meets the front.
int64_t NextStopBelow(SPassState& pass, int64_t lcn) {
    if (const auto obstacle = pass.UsedObstacleAtOrBelow(lcn))
        return *obstacle;
    const Fragment* lowest = pass.collection.FindFragmentAt(pass.currentFrontLcn + 1);
    return std::min(lcn, lowest ? lowest->lcn - 1 : pass.currentFrontLcn);
}

// The large files out of place that a search passes one after the other, which it leaves for the next search; where it
// meets those that the last one left, it leaps to below them.
class CPassedRun {
public:
    explicit CPassedRun(CMisplacedRun& kept) : kept_(kept) {}
    ~CPassedRun() { Close(); }

    // Where the search goes on below the piece.
    int64_t Pass(const Fragment& piece, const SClusterRange& watched) {
        stops_.push_back({{piece.lcn, piece.EndLcn()}, watched});
        return kept_.Join(stops_).value_or(piece.lcn) - 1;
    }

    // The search met something else; only the first run is kept.
    void Close() {
        if (!closed_ && !stops_.empty()) {
            kept_.Keep(std::move(stops_));
            closed_ = true;
        }
        stops_.clear();
    }

private:
    CMisplacedRun& kept_;
    std::vector<CMisplacedRun::SStop> stops_;
    bool closed_ = false;
};

}  // namespace

SRoomAtEnd MeasureRoomAtEnd(SPassState& pass) {
    pass.files.Misplaced().Trim(pass.currentFrontLcn);
    CPassedRun run(pass.files.Misplaced());
    int64_t blocked = 0;
    int64_t lcn = pass.currentBackLcn;
    for (int64_t above = lcn; (lcn = NextStopBelow(pass, above)) > pass.currentFrontLcn; above = lcn) {
        const Fragment* fragment = pass.collection.FindFragmentAt(lcn);
        if (!fragment) {
            run.Close();
            const int64_t unknown = pass.CountUnknownClusters(lcn, EDirection::Down);
            LOG_AS(kAppendFileToEnd, 3, L"Found block of unknown clusters <%I64d, %I64d>", lcn - unknown + 1, lcn);
            blocked += unknown;
            lcn -= std::max<int64_t>(unknown, 1);
            continue;
        }
        const Item& owner = *fragment->owner;
        if (!pass.files.IsMovable(owner)) {
            LOG_AS(kAppendFileToEnd, 3, L"Found unmovable file at %I64d skipPos: %I64d", lcn, fragment->lcn - 1);
            blocked += lcn + 1 - fragment->lcn;
        } else if (pass.files.IsLarge(owner)) {
            SClusterRange watched;
            const uint64_t refusals = pass.files.Refusals();
            if (IsFileInPlace(pass, owner, watched)) {
                LOG_AS(kAppendFileToEnd, 3, L"Block size limited by LargeFile: %s", NameOf(owner));
                return {pass.currentBackLcn - blocked - (lcn + 1), &owner, fragment->lcn - 1};
            }
            // Clusters freed since the pass began, which the search stepped over, may be taken by others unseen.
            if (pass.files.Obstacles().AtOrBelow(above) != lcn)
                run.Close();
            // A file whose look logged something is looked at again, so that every search logs the same.
            if (pass.files.Refusals() == refusals) {
                lcn = run.Pass(*fragment, watched);
                continue;
            }
        }
        run.Close();
        lcn = fragment->lcn - 1;
    }
    LOG_AS(kAppendFileToEnd, 3, L"currentFrontLcn_ reached during free block search");
    return {pass.currentBackLcn - blocked - lcn};
}

namespace {

// Large files that lie right below the back cursor are where they belong, so the cursor steps over them: at most down
// to the given file.
SRoomAtEnd FindRoomAtEnd(SPassState& pass, const Item& file) {
    for (;;) {
        const SRoomAtEnd room = MeasureRoomAtEnd(pass);
        if (room.size > 0 || !room.limitingFile)
            return room;
        pass.currentBackLcn = room.lcnBelowLimit;
        if (room.limitingFile == &file)
            return room;
        LOG_AS(kAppendFileToEnd, 3, L"Skipping to %I64d", pass.currentBackLcn);
    }
}

HRESULT LayAtEnd(SPassState& pass, const Item& file) {
    const int64_t end = pass.currentBackLcn;
    int64_t skipLcn = -1;
    const HRESULT result = ReverseLayFileAt(pass, file, pass.ComputeTargetProgress(file), skipLcn);
    pass.processedClusters += file.allocatedClusters;
    pass.ReportSinglePassProgress();
    pass.files.LeaveAlone(file);

    if (FAILED(result)) {
        LOG_AS(kAppendFileToEnd, 3, L"Appending file: %s at %I64d failed. CurrentBackLcn: %I64d SkipLcn: %I64d",
               NameOf(file), pass.currentBackLcn, pass.currentBackLcn, skipLcn);
    }
    if (SUCCEEDED(result) || skipLcn > 0)
        pass.currentBackLcn = std::min(pass.currentBackLcn, skipLcn);
    if (SUCCEEDED(result)) {
        LOG_AS(kAppendFileToEnd, 3, L"Appending file: %s at %I64d succeeded. CurrentBackLcn: %I64d", NameOf(file), end,
               pass.currentBackLcn);
    }
    // What the end could not hold without more pieces, as round clusters that can't make way, may fit whole below.
    if (SUCCEEDED(result) || result == E_FAIL)
        pass.laidAtEnd.push_back(&file);
    return result;
}

// A failure to move the limiting file is not the appended file's.
HRESULT CloseGap(SPassState& pass, const SRoomAtEnd& room) {
    LOG_AS(kAppendFileToEnd, 3, L"Didn't find any LargeFile files to fill the remaining block space");
    if (!room.limitingFile) {
        LOG_AS(kAppendFileToEnd, 3, L"Block is limited by unmovable or unknown clusters. Skipping");
        return S_FALSE;
    }
    const Item& file = *room.limitingFile;
    const double share = static_cast<double>(room.size) / static_cast<double>(file.allocatedClusters);
    LOG_AS(kAppendFileToEnd, 3, L"Block is limited by LargeFile: %s", NameOf(file));
    LOG_AS(kAppendFileToEnd, 3, L"Potential free block size is %f%% of LargeFile size", share);
    if (share < kMinGapShare) {
        LOG_AS(kAppendFileToEnd, 3, L"Optmization - not moving LargeFile - too small free space");
        pass.currentBackLcn = room.lcnBelowLimit;
        return S_OK;
    }
    LOG_AS(kAppendFileToEnd, 3, L"Moving LargeFile to fill the free space");
    return LayAtEnd(pass, file) == E_ABORT ? E_ABORT : S_OK;
}

}  // namespace

HRESULT MoveWholeTowardsEnd(SPassState& pass, const Item& item, double progressTarget) {
    constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::DefragRemainingFilesUsingOldMethod";
    COpenFile file(pass.context.volume, item);
    if (const HRESULT opened = pass.OpenToLay(item, file, kLogFunction); FAILED(opened))
        return opened;
    if (!file.Extents().IsFragmented())
        return S_OK;
    const ExtentList& extents = file.Extents();
    const SFilePart whole{0, extents.VirtualClusters(), extents.AllocatedClusters()};
    // As much room as the file spans, since a file with holes moves in whole units.
    const SClusterRange block = pass.freeSpace.FindFit(whole.length, {0, pass.clusterCount}, EDirection::Down);
    if (block.IsEmpty()) {
        LOG(3, L"No block of %I64d clusters holds large file %s whole.", whole.length, NameOf(item));
        return kNoFreeBlock;
    }
    LOG(3, L"Moving large file %s whole to %I64d.", NameOf(item), block.start);
    return pass.MoveFileRegionWithMarking(file, whole, block.start, progressTarget);
}

void PrepareLargeFilesLayoutData(SPassState& pass) {
    SZones zones{.largeFilesZoneStart = pass.clusterCount - 1};
    for (const Item& file : pass.collection.Items()) {
        if (pass.files.IsLarge(file))
            zones.largeFilesZoneStart -= file.allocatedClusters;
        else
            zones.smallFilesZoneEnd += file.allocatedClusters;
    }
    const double gap = static_cast<double>(zones.largeFilesZoneStart - zones.smallFilesZoneEnd);
    const auto growth = static_cast<int64_t>(kZoneGrowth * gap);
    zones.smallFilesZoneEnd += growth;
    zones.largeFilesZoneStart -= growth;
    LOG(1, L"Small files zone end: %I64d", zones.smallFilesZoneEnd);
    LOG(1, L"Large files zone start: %I64d", zones.largeFilesZoneStart);
    pass.zones = zones;
}

HRESULT AppendFileToEnd(SPassState& pass, const Item& file) {
    const SRoomAtEnd room = FindRoomAtEnd(pass, file);
    const bool fits = file.allocatedClusters <= room.size;
    if (!fits && room.size <= 0)
        return S_FALSE;
    LOG(3, L"Found potentially free block of size %I64d", room.size);
    if (!fits) {
        LogNoFit(file, room);
        return CloseGap(pass, room);
    }
    LOG(3, L"Currently appended file fits into the block");
    const HRESULT result = LayAtEnd(pass, file);
    if (FAILED(result))
        return result;
    // The file is at the end now; what room is left below it may still take the large file that limits it.
    const SRoomAtEnd next = FindRoomAtEnd(pass, file);
    if (next.size <= 0)
        return S_OK;
    LOG(3, L"Found potentially free block of size %I64d", next.size);
    LogNoFit(file, next);
    return CloseGap(pass, next) == E_ABORT ? E_ABORT : S_OK;
}

}  // namespace DefragVolumeSinglePassHelper
