#include "KorvaneLib/defrag/singlepass/FillGap.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/defrag/singlepass/LargeFiles.h"
#include "KorvaneLib/defrag/singlepass/LayFile.h"

namespace DefragVolumeSinglePassHelper {
namespace {

constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::DefragInternal";

constexpr size_t kMaxFilesTriedPerGap = 4;

// A block of this size takes even a larger file, which is then laid round what ends the block.
constexpr int64_t kBlockForAnyFile = 0x1000;

struct SPotentialBlock {
    int64_t preferred = 0;  // up to where the next file begins
    int64_t maximum = 0;    // up to what can't be pushed aside
};

// Large files that are met on the way are sent to the end of the volume.
class CBlockScan {
public:
    explicit CBlockScan(SPassState& pass) : pass_(pass) {}

    HRESULT Run(SPotentialBlock& block) {
        HRESULT result = S_OK;
        while (result == S_OK && lcn_ < pass_.currentBackLcn) {
            // Once the next file has been found, only an obstacle can change either size.
            if (block_.preferred < restOfVolume_)
                lcn_ = std::min(pass_.files.Obstacles().AtOrAbove(lcn_).value_or(pass_.clusterCount),
                                pass_.currentBackLcn - 1);
            lcn_ += pass_.freeSpace.SkipFreeClusters({lcn_, pass_.currentBackLcn}, EDirection::Up);
            result = PassFragment();
        }
        block = block_;
        return result;
    }

private:
    int64_t Distance() const { return lcn_ - pass_.currentFrontLcn; }

    HRESULT EndBlockHere() {
        block_ = {std::min(block_.preferred, Distance()), Distance()};
        return S_FALSE;
    }

    // S_FALSE ends the scan.
    HRESULT PassFragment() {
        const Fragment* fragment = pass_.collection.FindFragmentAt(lcn_);
        if (!fragment)
            return EndBlockHere();
        const Item& file = *fragment->owner;
        if (pass_.files.IsLarge(file))
            return pass_.files.IsMovable(file) ? PassLargeFile(file, fragment->EndLcn()) : EndBlockHere();
        if (!pass_.files.IsMovable(file)) {
            LOG(1, L"Fragment of unmovable file %s. Stop increasing potential free block", file.GetFullPath());
            return EndBlockHere();
        }
        if (fragment->vcn == 0)
            block_.preferred = std::min(block_.preferred, Distance());
        lcn_ = fragment->EndLcn();
        return S_OK;
    }

    HRESULT PassLargeFile(const Item& file, int64_t fragmentEnd) {
        const HRESULT result = AppendFileToEnd(pass_, file);
        if (FAILED(result))
            return EndsThePass(result) ? result : EndBlockHere();
        if (result == S_FALSE) {
            // The file stays where it is, so only a smaller file fits before it without being laid round it.
            block_.preferred = std::min(block_.preferred, Distance());
            lcn_ = fragmentEnd;
        } else {
            // Laying the file at the end may have pushed pieces into what was scanned already: look again.
            lcn_ = pass_.currentFrontLcn;
            block_ = {restOfVolume_, restOfVolume_};
        }
        return S_OK;
    }

    SPassState& pass_;
    const int64_t restOfVolume_ = pass_.clusterCount - pass_.currentFrontLcn;
    SPotentialBlock block_{restOfVolume_, restOfVolume_};
    int64_t lcn_ = pass_.currentFrontLcn;
};

void SkipUnknownClusters(SPassState& pass) {
    const int64_t front = pass.currentFrontLcn;
    if (const Fragment* fragment = pass.collection.FindFragmentAt(front)) {
        pass.currentFrontLcn = fragment->EndLcn();
        pass.processedClusters += fragment->count;
    } else {
        pass.currentFrontLcn += pass.CountUnknownClusters(front, EDirection::Up);
        LOG(3, L"Found block of unknown clusters at %I64d:%I64d.", front, pass.currentFrontLcn - front);
    }
}

// The largest file that fits without disturbing the next one, or else the smallest that room can be made for.
const Item* ChooseFile(SPassState& pass, const SPotentialBlock& block) {
    if (const Item* bestFit = pass.files.LargestUpTo(block.preferred, pass.currentFrontLcn))
        return bestFit;
    const Item* smallest = pass.files.Smallest(pass.currentFrontLcn);
    const bool fits = smallest && (smallest->allocatedClusters <= block.maximum || block.maximum >= kBlockForAnyFile);
    return fits ? smallest : nullptr;
}

// The free clusters at the front, or else the piece that lies there.
void StepOverGap(SPassState& pass) {
    const int64_t lcn = pass.currentFrontLcn;
    int64_t next = lcn + pass.freeSpace.RunLength(EClusterState::Free, {lcn, pass.currentBackLcn}, EDirection::Up);
    if (next == lcn) {
        const Fragment* piece = pass.collection.FindFragmentAt(lcn);
        next = piece ? piece->EndLcn() : lcn + 1;
    }
    LOG(2, L"No room can be made at %I64d. Skipping to %I64d.", lcn, next);
    pass.currentFrontLcn = next;
}

void BringBackSetAside(SPassState& pass) {
    for (const Item* file : pass.setAside)
        pass.files.BringBack(*file);
    pass.setAside.clear();
}

// What is in the way of the file has nowhere to go. Another file may need less room, so the gap is tried again
// without this one, a few times before it is given up.
void SetAside(SPassState& pass, const Item& file) {
    pass.files.SetAside(file);
    pass.setAside.push_back(&file);
    if (pass.setAside.size() >= kMaxFilesTriedPerGap) {
        BringBackSetAside(pass);
        StepOverGap(pass);
    }
}

HRESULT FillBlock(SPassState& pass, const SPotentialBlock& block) {
    if (pass.setAsideAt != pass.currentFrontLcn) {
        BringBackSetAside(pass);
        pass.setAsideAt = pass.currentFrontLcn;
    }
    const CStopwatch stopwatch;
    const Item* file = ChooseFile(pass, block);
    LOG(3, L"Searching through files took %.3fs", stopwatch.GetElapsedSeconds());
    if (!file && !pass.setAside.empty()) {
        BringBackSetAside(pass);
        StepOverGap(pass);
        return S_OK;
    }
    if (!file) {
        LOG(2, L"No suitable file found for gap %I64d (prefered: %I64d, maximum: %I64d). Skipping prefered gap.",
            pass.currentFrontLcn, block.preferred, block.maximum);
        const bool hasMovable = pass.files.HasMovable(pass.currentFrontLcn);
        pass.currentFrontLcn += block.preferred;
        return hasMovable ? S_OK : S_FALSE;
    }

    LOG(3, L"Found \"%s\" file, length: %I64d", file->GetFullPath(), file->allocatedClusters);
    const HRESULT result = LayAtFront(pass, *file);
    if (SUCCEEDED(result) || EndsThePass(result))
        return result;
    if (result == kNoFreeBlock) {
        SetAside(pass, *file);
        return S_OK;
    }
    LOG(3, L"Marking file \"%s\" as unmovable.", file->GetFullPath());
    LOG(2, L"LayFileAt failed.");
    return S_OK;
}

}  // namespace

HRESULT FillGap(SPassState& pass) {
    SPotentialBlock block;
    if (const HRESULT result = CBlockScan(pass).Run(block); FAILED(result))
        return result;
    LOG(3, L"Detected potential free block of %I64d (maximum %I64d) clusters at %I64d", block.preferred, block.maximum,
        pass.currentFrontLcn);
    if (block.preferred > 0)
        return FillBlock(pass, block);
    SkipUnknownClusters(pass);
    return S_OK;
}

HRESULT LayAtFront(SPassState& pass, const Item& file) {
    const HRESULT result =
        LayFileAt(pass, file, pass.currentFrontLcn, pass.ComputeTargetProgress(file), pass.currentFrontLcn);
    if (SUCCEEDED(result))
        pass.processedClusters += file.allocatedClusters;
    else if (result != kNoFreeBlock)  // Elsewhere it may fit.
        pass.files.LeaveAlone(file);
    return result;
}

}  // namespace DefragVolumeSinglePassHelper
