#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "KorvaneGUI/drivemap/model/DriveMapSelectionHandler.h"
#include "KorvaneGUI/drivemap/model/MapBlocks.h"
#include "KorvaneGUI/drivemap/render/BlockDisplayInfo.h"

// On their way to the screen the model's blocks pass through a chain of providers, each of which rewrites the list.
namespace GraphicalDriveMap {

using DisplayBlocks = std::vector<SBlockDisplayInfo>;

EBlockState ClassifyBlock(const CDriveMapBlockInfo& block);

class IDataProvider {
public:
    virtual ~IDataProvider() = default;
    virtual DisplayBlocks GetBlocks() const = 0;
};

// The start of the chain: one record for each of the model's blocks.
class CCopyDataProvider : public IDataProvider {
public:
    explicit CCopyDataProvider(std::function<SharedMapBlocks()> modelBlocks) : modelBlocks_(std::move(modelBlocks)) {}
    DisplayBlocks GetBlocks() const override;

private:
    std::function<SharedMapBlocks()> modelBlocks_;
};

class CDataProviderDecorator : public IDataProvider {
public:
    explicit CDataProviderDecorator(std::shared_ptr<IDataProvider> inner) : inner_(std::move(inner)) {}
    DisplayBlocks GetBlocks() const final;

private:
    virtual void Rewrite(DisplayBlocks& blocks) const = 0;

    std::shared_ptr<IDataProvider> inner_;
};

// Marks the block that was clicked.
class CBlockHighlightDataProviderDecorator : public CDataProviderDecorator {
public:
    using CDataProviderDecorator::CDataProviderDecorator;

    int highlightedBlock = kNoBlock;

private:
    void Rewrite(DisplayBlocks& blocks) const override;
};

// Keeps the marks of one display mode and fades the blocks without them, unless that would fade the whole map.
class CSelectionModeFilterDataProviderDecorator : public CDataProviderDecorator {
public:
    CSelectionModeFilterDataProviderDecorator(std::shared_ptr<IDataProvider> inner,
                                              const CDriveMapSelectionHandler& selection)
        : CDataProviderDecorator(std::move(inner)), displayMode(selection.GetDisplayMode()), selection_(selection) {}

    CDriveMapSelectionHandler::EDisplayMode displayMode;

private:
    void Rewrite(DisplayBlocks& blocks) const override;
    SBlockDisplayInfo Filter(const SBlockDisplayInfo& block) const;

    const CDriveMapSelectionHandler& selection_;
};

// Gives the blocks of highlighted files one state, so that they join into bars whatever else they hold.
class CSeparateSelectedBlocksDataProviderDecorator : public CDataProviderDecorator {
public:
    using CDataProviderDecorator::CDataProviderDecorator;

private:
    void Rewrite(DisplayBlocks& blocks) const override;
};

// Joins equal neighbours into bars.
class CBarMergeDataProviderDecorator : public CDataProviderDecorator {
public:
    using CDataProviderDecorator::CDataProviderDecorator;

private:
    void Rewrite(DisplayBlocks& blocks) const override;
};

}  // namespace GraphicalDriveMap
