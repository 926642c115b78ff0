#include "KorvaneLib/defrag/singlepass/Intruders.h"

#include <optional>

#include "KorvaneLib/Public/Common/Log.h"

namespace DefragVolumeSinglePassHelper {
namespace {

void MarkStuckIntruder(SPassState& pass, const COpenFile& file, const Fragment& intruder, const SClusterRange& block) {
    if (pass.freeSpace.IsRangeFree(block)) {
        LOG_AS(ClearingLogName(pass), 3,
               L"Destination block is still free, marking fragment (\"%s\", %I64d, %I64d, %I64d) as unmovable.",
               file.Path(), intruder.lcn, intruder.vcn, intruder.count);
        pass.files.MarkUnmovable(intruder);
    } else {
        LOG_AS(ClearingLogName(pass), 3, L"Marking fragment (\"%s\", %I64d, %I64d, %I64d) as suspicious.", file.Path(),
               intruder.lcn, intruder.vcn, intruder.count);
        pass.files.MarkSuspicious(intruder);
    }
}

}  // namespace

SRefuge FindLongestRefuge(SPassState& pass, std::span<const SSearchArea> areas, const SClusterRange& bounds,
                          int64_t wanted) {
    if (Logger::GetLevel() == kLevelOfFreeBlockInfo)
        LOG_AS(ClearingLogName(pass), 3, L"Free block info: ");
    SRefuge best;
    for (size_t area = 0; area < areas.size() && best.block.Length() < wanted; ++area) {
        const auto& [range, direction] = areas[area];
        if (range.Length() <= 1)
            continue;
        const SClusterRange block = pass.freeSpace.FindFitOrLongest(wanted, range.ClippedTo(bounds), direction);
        if (block.Length() > best.block.Length())
            best = {block, area};
    }
    return best;
}

bool IsWorthMovingTo(const SRefuge& refuge, int64_t wanted, int64_t freed) {
    constexpr const char* kLogFunction = "DefragVolumeSinglePassHelper::MakeFreeSpaceUsingZones";
    const int64_t size = refuge.block.Length();
    if (size < wanted && size < freed) {
        LOG(3, L"Found free block in zone %d at %I64d:%I64d, requested: %I64d, freed so far: %I64d - canceling",
            refuge.area, refuge.block.start, size, wanted, freed);
        return false;
    }
    LOG(3, L"Found free block in zone %d at %I64d:%I64d, requested: %I64d", refuge.area, refuge.block.start, size,
        wanted);
    return true;
}

bool CanPushAside(const SPassState& pass, const Fragment& intruder) {
    return pass.files.IsFragmentMovable(intruder) && pass.files.IsMovable(*intruder.owner);
}

void LogIntruder(const SPassState& pass, const Fragment& intruder, int64_t clustersLeft, int64_t lcn) {
    LOG_AS(ClearingLogName(pass), 3,
           L"Intruder fragment (\"%s\", %I64d, %I64d, %I64d, lcLeft: %I64d) detected at %I64d.",
           intruder.owner->GetFullPath(), intruder.lcn, intruder.vcn, intruder.count, clustersLeft, lcn);
}

SEviction Evict(SPassState& pass, const SLaidFile& laid, Fragment intruder, EDirection direction, int64_t lcn,
                const SClusterRange& block) {
    std::optional<COpenFile> otherFile;
    if (intruder.owner != &laid.item) {
        if (const HRESULT opened = OpenAndLocate(otherFile.emplace(pass.context.volume, *intruder.owner));
            FAILED(opened))
            return {opened};
    }
    COpenFile& file = otherFile ? *otherFile : laid.file;

    const SFilePart part = direction == EDirection::Up
                               ? file.Runs().FirstPart({intruder.vcn, file.Extents().VirtualClusters()}, block.Length())
                               : file.Runs().LastPart({0, intruder.EndVcn()}, block.Length());
    // A sparse file moves in whole units, which may leave some of the intruder behind, and so its file in more pieces.
    const bool whole =
        direction == EDirection::Up ? part.vcn + part.length >= intruder.EndVcn() : part.vcn <= intruder.vcn;
    if (part.IsEmpty() || !whole) {
        LOG_AS(ClearingLogName(pass), 3, L"Intruder fragment (\"%s\", %I64d) doesn't fit %I64d:%I64d whole.",
               file.Path(), intruder.lcn, block.start, block.Length());
        return {S_OK, false};
    }
    const HRESULT result = pass.MoveFileRegionWithMarking(file, part, block.start, laid.progressTarget);
    if (result == E_ABORT)
        return {result};

    const bool freed = pass.freeSpace.IsClusterFree(lcn);
    if (!freed) {
        LOG_AS(ClearingLogName(pass), 1,
               L"MoveFileRegionWithMarking for file \"%s\" to %I64d, %I64d:%I64d finished (hr=0x%08x). "
               L"Cluster %I64d is not free.",
               file.Path(), block.start, part.vcn, part.length, result, lcn);
        MarkStuckIntruder(pass, file, intruder, block);
    } else if (FAILED(result)) {
        LOG_AS(ClearingLogName(pass), 1,
               L"MoveFileRegionWithMarking for file \"%s\" to %I64d, %I64d:%I64d failed (hr=0x%08x), "
               L"but cluster was freed.",
               file.Path(), block.start, part.vcn, part.length, result);
    }
    return {result, freed};
}

const char* ClearingLogName(const SPassState& pass) {
    return pass.zones ? "DefragVolumeSinglePassHelper::MakeFreeSpaceUsingZones"
                      : "DefragVolumeSinglePassHelper::MakeFreeSpace";
}

}  // namespace DefragVolumeSinglePassHelper
