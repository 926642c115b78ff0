#include "KorvaneGUI/drivemap/model/DriveMapBlockHighlight.h"

#include <utility>

#include "KorvaneGUI/drivemap/model/CollectionWalks.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/ScopeExit.h"

void CDriveMapBlockHighlight::Initialize(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    if (!navigator_)
        return;
    const auto reset = [this](const auto&...) { Reset(); };
    connections_ += navigator_->LongTaskStartedSignal.Connect(reset);
    connections_ += navigator_->LongTaskFinishedSignal.Connect(reset);
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect(reset);
    connections_ += navigator_->SelectedBlocksPageClosedSignal.Connect(reset);
}

void CDriveMapBlockHighlight::Shutdown() {
    connections_.Clear();
    Invalidate();
    scheduler_.Shutdown();
}

bool CDriveMapBlockHighlight::IsEnabled() const {
    const auto volume = navigator_ ? navigator_->GetCurrentVolume() : nullptr;
    return volume && volume->IsAnalyzed() && !navigator_->IsLongTaskRunning();
}

void CDriveMapBlockHighlight::SetBlockCount(int count) {
    if (std::exchange(blockCount_, count) != count)
        Reset();
}

std::optional<int64_t> CDriveMapBlockHighlight::GetBlockData(int block) {
    if (counts_)
        return block >= 0 && block < std::ssize(*counts_) ? (*counts_)[block] : 0;
    if (!computing_ && IsEnabled())
        ComputeBlockFileCounts();
    return std::nullopt;
}

void CDriveMapBlockHighlight::SelectBlock(int block) {
    if (!IsEnabled())
        return;
    if (computing_ || !counts_ || GetBlockData(block) == 0) {
        ClearSelection();
        return;
    }
    selectedBlock_ = block;
    ComputeBlockFiles(block);
}

void CDriveMapBlockHighlight::ClearSelection() {
    if (computing_)
        Invalidate();
    selectedBlock_ = kNoBlock;
    if (navigator_)
        navigator_->SelectedBlockClearedSignal();
}

void CDriveMapBlockHighlight::Invalidate() {
    ++*generation_;
    computing_ = false;
    counts_.reset();
}

void CDriveMapBlockHighlight::Reset() {
    Invalidate();
    ClearSelection();
}

void CDriveMapBlockHighlight::ComputeBlockFileCounts() {
    QueueWalk<std::vector<int64_t>>(
        [blockCount = blockCount_](const CVolume& volume, const Cancelled& cancelled) {
            return CountFilesPerBlock(volume, blockCount, cancelled);
        },
        [this](std::vector<int64_t> counts) {
            counts_ = std::move(counts);
            BlockFileCountsChangedSignal();
        });
}

void CDriveMapBlockHighlight::ComputeBlockFiles(int block) {
    QueueWalk<FragmentedFiles>(
        [blockCount = blockCount_, block](const CVolume& volume, const Cancelled& cancelled) {
            return ListFilesInBlock(volume, blockCount, block, cancelled);
        },
        [this](const FragmentedFiles& files) { navigator_->SelectedBlockFilesSignal(files); });
}

// Runs the walk on the scheduler, and then hands its result to onResult on the window thread.
template <typename Result>
void CDriveMapBlockHighlight::QueueWalk(std::function<std::optional<Result>(const CVolume&, const Cancelled&)> walk,
                                        std::function<void(Result)> onResult) {
    const Cancelled outdated = [generation = generation_, asked = generation_->load()] { return *generation != asked; };
    const auto result = std::make_shared<std::optional<Result>>();
    const auto deliver = [this, outdated, result, onResult] {
        if (outdated())
            return;
        computing_ = false;
        if (*result)
            onResult(std::move(**result));
    };
    scheduler_.QueueMethod([walk, outdated, result, deliver, volume = navigator_->GetCurrentVolume(),
                            dispatch = navigator_->GetDispatcher()](_SExecutionContext&) {
        // A walk that throws has ended too.
        const ScopeExit reportEnd{[&] { dispatch(deliver); }};
        *result = walk(*volume, outdated);
    });
    computing_ = true;
}
