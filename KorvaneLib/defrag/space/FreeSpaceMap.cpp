#include "KorvaneLib/defrag/space/FreeSpaceMap.h"

#include <algorithm>
#include <array>
#include <bit>

#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Format.h"

namespace {

// The tree is built anew now and then, to learn of the clusters that others freed or that NTFS had held back.
constexpr DWORD kMinTreeLifetimeMilliseconds = 2000;
constexpr DWORD kTreeLifetimePerBuildTime = 20;

constexpr int kBitmapWindowClusters = 0x8000;
constexpr int64_t kClustersReadBeforeSkipping = 4096;

// Each class holds runs four times as long as the one before.
constexpr int kSizeClasses = 6;

int SizeClassOf(int64_t length) {
    return std::min(static_cast<int>(std::bit_width<uint64_t>(length) - 1) / 2, kSizeClasses - 1);
}

}  // namespace

CFreeSpaceMap::CFreeSpaceMap(const CVolume& volume)
    : volume_{0, volume.GetClusterCount()}, bitmap_(volume, EMftZone::CountsAsUsed, kBitmapWindowClusters) {
    bitmap_.ThrowOnFailedRead();
}

void CFreeSpaceMap::NoteChange(const SClusterRange& range) {
    bitmap_.Invalidate();
    if (tree_)
        tree_->MarkStale(range);
}

bool CFreeSpaceMap::IsRangeFree(const SClusterRange& range) {
    return RunLength(EClusterState::Free, range, EDirection::Up) == range.Length();
}

int64_t CFreeSpaceMap::RunLength(EClusterState state, const SClusterRange& range, EDirection direction) {
    if (range.IsEmpty())
        return 0;
    const EClusterState other = state == EClusterState::Free ? EClusterState::Used : EClusterState::Free;
    return direction == EDirection::Up ? bitmap_.FindFirst(other, range) - range.start
                                       : range.end - 1 - bitmap_.FindLast(other, range);
}

int64_t CFreeSpaceMap::SkipFreeClusters(const SClusterRange& range, EDirection direction) {
    CSweep sweep(range.ClippedTo(volume_), direction);
    int64_t free = RunLength(EClusterState::Free, sweep.Ahead(kClustersReadBeforeSkipping), direction);
    if (free < kClustersReadBeforeSkipping)
        return free;

    const CFreeRunTree& tree = CurrentTree();
    for (sweep.Skip(free); !sweep.IsDone();) {
        const SFreeRuns* stretch = tree.LongestAhead(sweep, [](const SFreeRuns& runs) { return runs.IsAllFree(); });
        const int64_t step =
            stretch ? stretch->length : RunLength(EClusterState::Free, tree.UpToNextStretch(sweep), direction);
        if (step == 0)
            break;
        free += step;
        sweep.Skip(step);
    }
    return free;
}

SClusterRange CFreeSpaceMap::NextFreeRun(int64_t lcn) {
    const int64_t start = lcn + RunLength(EClusterState::Used, {lcn, volume_.end}, EDirection::Up);
    return {start, start + SkipFreeClusters({start, volume_.end}, EDirection::Up)};
}

bool CFreeSpaceMap::ConfirmFree(const SClusterRange& range) {
    if (IsRangeFree(range))
        return true;
    NoteChange(range);
    return false;
}

SClusterRange CFreeSpaceMap::FindFit(int64_t size, const SClusterRange& range, EDirection direction) {
    CFreeRunTree& tree = CurrentTree();
    int64_t run = 0;  // the free clusters right behind the sweep
    const auto lacksRoom = [&](const SFreeRuns& runs) {
        return runs.longest < size && run + runs.Nearest(direction) < size;
    };

    for (CSweep sweep(range.ClippedTo(volume_), direction); !sweep.IsDone();) {
        if (const SFreeRuns* stretch = tree.LongestAhead(sweep, lacksRoom)) {
            run = stretch->IsAllFree() ? run + stretch->length : stretch->Nearest(Opposite(direction));
            sweep.Skip(stretch->length);
            continue;
        }
        const SClusterRange ahead = tree.UpToNextStretch(sweep);
        const int64_t free = std::min(RunLength(EClusterState::Free, ahead, direction), size - run);
        run = free > 0 ? run + free : 0;
        sweep.Skip(free > 0 ? free : RunLength(EClusterState::Used, ahead, direction));
        if (run < size)
            continue;

        const SClusterRange block = sweep.Behind(size);
        run = RunLength(EClusterState::Free, block, Opposite(direction));
        if (run == size)
            return block;
        tree.MarkStale(block);
    }
    return {};
}

SClusterRange CFreeSpaceMap::FindLongest(const SClusterRange& range, EDirection direction, int64_t bound) {
    SClusterRange longest;
    CSweep sweep(range.ClippedTo(volume_), direction);
    while (longest.Length() + 1 < bound) {
        const SClusterRange beginning = FindFit(longest.Length() + 1, sweep.Rest(), direction);
        if (beginning.IsEmpty())
            break;
        sweep.Skip(sweep.GoesUp() ? beginning.end - sweep.Position() : sweep.Position() - beginning.start);
        const int64_t more = RunLength(EClusterState::Free, sweep.Ahead(bound), direction);
        sweep.Skip(more);
        if (beginning.Length() + more < bound)
            longest = sweep.Behind(beginning.Length() + more);
        else
            sweep.Skip(SkipFreeClusters(sweep.Rest(), direction));
    }
    return longest;
}

SClusterRange CFreeSpaceMap::FindFitOrLongest(int64_t size, const SClusterRange& range, EDirection direction) {
    const SClusterRange block = FindFit(size, range, direction);
    return block.IsEmpty() ? FindLongest(range, direction, size) : block;
}

std::wstring CFreeSpaceMap::FormatFreeBlockInfo(const SClusterRange& range) {
    std::array<int, kSizeClasses> counts{};
    int64_t sum = 0;
    for (SClusterRange run = NextFreeRun(range.start); !run.IsEmpty() && run.start < range.end;
         run = NextFreeRun(run.end)) {
        const int64_t length = run.ClippedTo(range).Length();
        ++counts[SizeClassOf(length)];
        sum += length;
    }

    std::wstring text = Format(L"<%I64d, %I64d): ", range.start, range.end);
    for (int sizeClass = 0; sizeClass < kSizeClasses; ++sizeClass)
        text += Format(L"%d-%d ", sizeClass, counts[sizeClass]);
    return text + Format(L"sum:%I64d ", sum);
}

CFreeRunTree& CFreeSpaceMap::CurrentTree() {
    const DWORD now = ::GetTickCount();
    if (tree_ && now - treeBuiltAt_ < treeLifetime_) {
        tree_->RefreshStale(bitmap_);
    } else {
        bitmap_.Invalidate();
        tree_.emplace(volume_.end, bitmap_);
        treeBuiltAt_ = ::GetTickCount();
        treeLifetime_ = std::max(kMinTreeLifetimeMilliseconds, kTreeLifetimePerBuildTime * (treeBuiltAt_ - now));
    }
    return *tree_;
}
