#include <string>

#include "KorvaneGUI/drivemap/render/DataProviders.h"
#include "tests/support/Test.h"

using namespace GraphicalDriveMap;
using EDisplayMode = CDriveMapSelectionHandler::EDisplayMode;

namespace {

// The whole chain, as the form builds it.
struct SChain {
    explicit SChain(MapBlocks blocks) : model(std::make_shared<const MapBlocks>(std::move(blocks))) {}

    SharedMapBlocks model;
    CDriveMapSelectionHandler selection{[] {}};
    std::shared_ptr<CBlockHighlightDataProviderDecorator> clicked =
        std::make_shared<CBlockHighlightDataProviderDecorator>(
            std::make_shared<CCopyDataProvider>([this] { return model; }));
    std::shared_ptr<CSelectionModeFilterDataProviderDecorator> filter =
        std::make_shared<CSelectionModeFilterDataProviderDecorator>(clicked, selection);
    std::shared_ptr<IDataProvider> blocks = std::make_shared<CSeparateSelectedBlocksDataProviderDecorator>(filter);
    CBarMergeDataProviderDecorator bars{blocks};
};

// A word for each record: a letter for each of its marks, or a dot without any.
std::string Marks(const DisplayBlocks& blocks) {
    std::string text;
    for (const SBlockDisplayInfo& block : blocks) {
        std::string word;
        for (const auto& [marked, letter] : {std::pair{block.fileListHighlight, 'L'},
                                             {block.searchHighlight, 'S'},
                                             {block.fragmented, 'f'},
                                             {block.selected, 'C'},
                                             {block.legendMatch, 'G'},
                                             {block.faded, '-'}})
            word.append(marked, letter);
        text += (text.empty() ? "" : " ") + (word.empty() ? "." : word);
    }
    return text;
}

std::vector<int> Counts(const DisplayBlocks& bars) {
    std::vector<int> counts;
    for (const SBlockDisplayInfo& bar : bars)
        counts.push_back(bar.count);
    return counts;
}

}  // namespace

TEST_CASE("a block's state is the most notable thing in it") {
    using enum EBlockState;
    const std::pair<CDriveMapBlockInfo, EBlockState> cases[] = {
        {{.beingRead = true, .beingWritten = true}, BeingRead},
        {{.pageFile = true, .beingWritten = true}, BeingWritten},
        {{.pageFile = true, .mftZone = true}, PageFile},
        {{.fragmentedDensity = 200, .mftZone = true}, ReservedMftSpace},
        {{.fragmentedDensity = 129, .usedDensity = 255}, Fragmented},
        {{.fragmentedDensity = 128, .usedDensity = 255}, FragmentedLowOccupancy},
        {{.fragmentedDensity = 21, .usedDensity = 255}, FragmentedLowOccupancy},
        {{.fragmentedDensity = 20, .usedDensity = 129}, NotFragmented},
        {{.usedDensity = 128}, NotFragmentedLowOccupancy},
        {{.usedDensity = 1}, NotFragmentedLowOccupancy},
        {{}, Empty},
    };
    for (const auto& [block, state] : cases)
        CHECK(ClassifyBlock(block) == state);
}

TEST_CASE("a display mode shows its own highlight alone and fades the rest") {
    SChain chain{{{.highlight1 = true, .fragmented = true}, {.highlight2 = true}, {}, {.pageFile = true}}};
    chain.clicked->highlightedBlock = 2;
    chain.selection.HighlightLegendState(EBlockState::PageFile);

    const std::pair<EDisplayMode, std::string> cases[] = {
        {EDisplayMode::None, ". . . ."},           {EDisplayMode::FileList, "Lf - - -"},
        {EDisplayMode::SearchResults, "f- S - -"}, {EDisplayMode::SelectedBlock, "- - C -"},
        {EDisplayMode::Legend, "- - - G"},
    };
    for (const auto& [mode, marks] : cases) {
        chain.filter->displayMode = mode;
        CHECK(Marks(chain.blocks->GetBlocks()) == marks);
    }
}

TEST_CASE("a highlight that matches nothing fades nothing") {
    SChain chain{MapBlocks(2)};
    chain.clicked->highlightedBlock = 2;
    for (const auto mode : {EDisplayMode::FileList, EDisplayMode::SelectedBlock, EDisplayMode::Legend}) {
        chain.filter->displayMode = mode;
        CHECK(Marks(chain.blocks->GetBlocks()) == ". .");
    }
    chain.model = nullptr;
    CHECK(chain.bars.GetBlocks().empty());
}

TEST_CASE("equal neighbours join into bars, and so do the blocks of highlighted files") {
    SChain chain{{{},
                  {},
                  {.highlight1 = true},
                  {.usedDensity = 255, .highlight1 = true, .fragmented = true},
                  {.usedDensity = 255},
                  {}}};
    CHECK(Counts(chain.bars.GetBlocks()) == std::vector{3, 2, 1});

    chain.filter->displayMode = EDisplayMode::FileList;
    CHECK(Counts(chain.bars.GetBlocks()) == std::vector{2, 2, 1, 1});

    chain.filter->displayMode = EDisplayMode::SelectedBlock;
    chain.clicked->highlightedBlock = 1;
    CHECK(Counts(chain.bars.GetBlocks()) == std::vector{1, 1, 1, 2, 1});
}
