#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "KorvaneGUI/drivemap/model/MapBlocks.h"
#include "KorvaneGUI/shell/operations/VolumeOperationScheduler.h"
#include "WinKit/Signal.h"

class CVolume;
class CVolumeNavigator;

// The block inspector: how many files lie in each block of the map, and which ones lie in the block that was clicked.
//
// It belongs to the window thread, which never waits for it. Its walks of the file collection run on a scheduler of its
// own and carry the generation in which they were asked for; those of an older one stop, and their results are dropped.
class CDriveMapBlockHighlight {
public:
    ~CDriveMapBlockHighlight() { Shutdown(); }

    // Without a navigator it stays disabled.
    void Initialize(std::shared_ptr<CVolumeNavigator> navigator);
    void Shutdown();

    // While the current volume is analysed and no long task can change it.
    bool IsEnabled() const;

    void SetBlockCount(int count);

    // The number of files in the block. While that is unknown, asking has the files of all blocks counted.
    std::optional<int64_t> GetBlockData(int block);

    // Sends the block's files through the navigator's SelectedBlockFilesSignal. A block that is empty, or whose files
    // haven't been counted yet, clears the selection instead.
    void SelectBlock(int block);
    void ClearSelection();
    int GetSelectedBlock() const { return selectedBlock_; }

    Signal<> BlockFileCountsChangedSignal;

private:
    using Cancelled = std::function<bool()>;

    void Invalidate();
    void Reset();
    void ComputeBlockFileCounts();
    void ComputeBlockFiles(int block);
    template <typename Result>
    void QueueWalk(std::function<std::optional<Result>(const CVolume&, const Cancelled&)> walk,
                   std::function<void(Result)> onResult);

    std::shared_ptr<CVolumeNavigator> navigator_;
    int blockCount_ = 0;
    int selectedBlock_ = kNoBlock;
    std::optional<std::vector<int64_t>> counts_;
    bool computing_ = false;
    // Shared with results on their way to the window thread, which may arrive when the inspector has gone.
    std::shared_ptr<std::atomic<unsigned>> generation_ = std::make_shared<std::atomic<unsigned>>();

    CVolumeOperationScheduler scheduler_;
    CConnections connections_;
};
