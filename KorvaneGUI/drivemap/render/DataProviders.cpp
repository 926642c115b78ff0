#include "KorvaneGUI/drivemap/render/DataProviders.h"

#include <algorithm>

namespace GraphicalDriveMap {

namespace {

// Densities run from 0 to 255.
constexpr int kLowOccupancyLimit = 128;
constexpr int kNegligibleFragmentation = 20;

bool BelongToOneBar(const SBlockDisplayInfo& left, const SBlockDisplayInfo& right) {
    return left.state == right.state && left.selected == right.selected &&
           left.fileListHighlight == right.fileListHighlight && left.searchHighlight == right.searchHighlight &&
           left.legendMatch == right.legendMatch;
}

}  // namespace

EBlockState ClassifyBlock(const CDriveMapBlockInfo& block) {
    if (block.beingRead)
        return EBlockState::BeingRead;
    if (block.beingWritten)
        return EBlockState::BeingWritten;
    if (block.pageFile)
        return EBlockState::PageFile;
    if (block.mftZone)
        return EBlockState::ReservedMftSpace;
    if (block.fragmentedDensity > kLowOccupancyLimit)
        return EBlockState::Fragmented;
    if (block.fragmentedDensity > kNegligibleFragmentation)
        return EBlockState::FragmentedLowOccupancy;
    if (block.usedDensity > kLowOccupancyLimit)
        return EBlockState::NotFragmented;
    return block.usedDensity != 0 ? EBlockState::NotFragmentedLowOccupancy : EBlockState::Empty;
}

DisplayBlocks CCopyDataProvider::GetBlocks() const {
    const SharedMapBlocks model = modelBlocks_();
    if (!model)
        return {};
    DisplayBlocks blocks(model->size());
    std::ranges::transform(*model, blocks.begin(), [](const CDriveMapBlockInfo& block) {
        return SBlockDisplayInfo{.state = ClassifyBlock(block),
                                 .fileListHighlight = block.highlight1,
                                 .fragmented = block.fragmented,
                                 .selected = block.selected,
                                 .searchHighlight = block.highlight2};
    });
    return blocks;
}

DisplayBlocks CDataProviderDecorator::GetBlocks() const {
    DisplayBlocks blocks = inner_->GetBlocks();
    Rewrite(blocks);
    return blocks;
}

void CBlockHighlightDataProviderDecorator::Rewrite(DisplayBlocks& blocks) const {
    int index = 0;
    for (SBlockDisplayInfo& block : blocks) {
        block.selected |= index == highlightedBlock;
        index += block.count;
    }
}

void CSelectionModeFilterDataProviderDecorator::Rewrite(DisplayBlocks& blocks) const {
    for (SBlockDisplayInfo& block : blocks)
        block = Filter(block);
    if (!std::ranges::all_of(blocks, &SBlockDisplayInfo::faded))
        return;
    for (SBlockDisplayInfo& block : blocks)
        block.faded = false;
}

SBlockDisplayInfo CSelectionModeFilterDataProviderDecorator::Filter(const SBlockDisplayInfo& block) const {
    using enum CDriveMapSelectionHandler::EDisplayMode;
    const bool showsFiles = displayMode == FileList || displayMode == SearchResults;
    SBlockDisplayInfo shown{
        .count = block.count,
        .state = block.state,
        .fileListHighlight = displayMode == FileList && block.fileListHighlight,
        .fragmented = showsFiles && block.fragmented,
        .selected = displayMode == SelectedBlock && block.selected,
        .searchHighlight = displayMode == SearchResults && block.searchHighlight,
        .legendMatch = displayMode == Legend && block.state == selection_.GetLegendState(),
    };
    shown.faded = !shown.HoldsHighlightedFile() && !shown.selected && !shown.legendMatch;
    return shown;
}

void CSeparateSelectedBlocksDataProviderDecorator::Rewrite(DisplayBlocks& blocks) const {
    for (SBlockDisplayInfo& block : blocks) {
        if (block.HoldsHighlightedFile())
            block.state = EBlockState::Highlighted;
    }
}

void CBarMergeDataProviderDecorator::Rewrite(DisplayBlocks& blocks) const {
    DisplayBlocks bars;
    for (const SBlockDisplayInfo& block : blocks) {
        if (!bars.empty() && BelongToOneBar(bars.back(), block))
            ++bars.back().count;
        else
            bars.emplace_back(block).count = 1;
    }
    blocks = std::move(bars);
}

}  // namespace GraphicalDriveMap
