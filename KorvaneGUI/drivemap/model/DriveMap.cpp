#include "KorvaneGUI/drivemap/model/DriveMap.h"

#include <utility>

#include "KorvaneGUI/drivemap/model/BlockOverlays.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/ThreadMethodMarshaler.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/ScopeExit.h"

CDriveMap::CDriveMap(DWORD throttlePause) : throttlePause_(throttlePause) {
    LOG_SCOPE();
    worker_ = std::make_unique<CThreadMethodMarshaler>();
    delayedUpdateTimer_ = worker_->CreateTimer();
    ::SetThreadPriority(worker_->GetThreadHandle(), THREAD_PRIORITY_LOWEST);
}

CDriveMap::~CDriveMap() {
    LOG_SCOPE();
    Shutdown();
}

void CDriveMap::Shutdown() {
    stopping_ = true;
    stopEvent_.Set();
    worker_->Shutdown();
}

void CDriveMap::SetThrottle(bool throttle) {
    throttle_ = throttle;
    if (throttle)
        unthrottledEvent_.Reset();
    else
        unthrottledEvent_.Set();
}

void CDriveMap::SetVolume(wchar_t letter, std::shared_ptr<CVolume> volume) {
    const std::lock_guard lock{lock_};
    if (volume == target_.volume)
        return;
    target_.letter = volume ? letter : 0;
    // The status that a run reported last tells whether it sits out a pause.
    movesShown_ = !volume || volume->GetLastStatus()->GetState() != EOperationState::Paused;
    target_.volume = std::move(volume);
    moves_.Clear();
    ++movesEra_;
    Retarget(EStaleMarks::Clear);
}

void CDriveMap::OnVolumeRemoved(wchar_t letter) {
    const std::lock_guard lock{lock_};
    blockCache_.erase(letter);
    if (letter == target_.letter)
        SetVolume(0, nullptr);
}

void CDriveMap::SetBlockCount(int count) {
    const std::lock_guard lock{lock_};
    target_.blockCount = count;
    Retarget(EStaleMarks::Keep);
}

// Shows what is known of the volume at once, at the right size, and has the truth computed.
void CDriveMap::Retarget(EStaleMarks marks) {
    if (target_.volume)
        blockCache_[target_.letter] = ResampleBlocks(GetBlocks(), target_.blockCount, marks);
    BlocksUpdatedSignal(target_.letter);
    Update();
}

void CDriveMap::Update() {
    const std::lock_guard lock{lock_};
    blockDataDirty_ = true;
    QueueCompute();
}

void CDriveMap::OnFragmentsChanged(wchar_t letter, const SClusterMove& move) {
    CMoveTracker::SMove tracked{.written = {move.targetLcn, move.targetLcn + move.clusters}};
    for (const SFileFragment& source : move.sources)
        tracked.read.push_back({source.lcn, source.EndLcn()});

    const std::lock_guard lock{lock_};
    // A move is kept until it has been shown, which a map without blocks never does. One of another volume would stay
    // for good, since its end is not reported here.
    if (target_.blockCount == 0 || letter != target_.letter)
        return;
    moves_.Start(move.id, std::move(tracked));
    QueueCompute();
}

void CDriveMap::OnFileChanged(wchar_t letter, int32_t moveId) {
    const std::lock_guard lock{lock_};
    if (letter != target_.letter)
        return;
    moves_.MarkFinished(moveId);
    QueueCompute();
}

void CDriveMap::ShowMoves(bool shown) {
    const std::lock_guard lock{lock_};
    if (std::exchange(movesShown_, shown) == shown)
        return;
    ClearMoveMarks();
    Update();
}

void CDriveMap::ForgetMoves() {
    const std::lock_guard lock{lock_};
    moves_.Clear();
    movesShown_ = true;
    ClearMoveMarks();
    Update();
}

void CDriveMap::WhenComputed(std::function<void()> then) {
    const std::lock_guard lock{lock_};
    waiters_.push_back(std::move(then));
    Update();
}

// Takes the marks off the blocks that are shown at once, rather than after the next computation.
void CDriveMap::ClearMoveMarks() {
    ++movesEra_;
    const SharedMapBlocks shown = GetBlocks();
    if (!shown)
        return;
    MapBlocks blocks = *shown;
    CBlockOverlays::ClearMoves(blocks);
    blockCache_[target_.letter] = std::make_shared<const MapBlocks>(std::move(blocks));
    BlocksUpdatedSignal(target_.letter);
}

SharedMapBlocks CDriveMap::GetBlocks() const {
    const std::lock_guard lock{lock_};
    const auto cached = blockCache_.find(target_.letter);
    return cached == blockCache_.end() ? nullptr : cached->second;
}

void CDriveMap::QueueCompute() {
    const std::lock_guard lock{lock_};
    if (!std::exchange(computePending_, true))
        worker_->QueueMethod([this] { Compute(); });
}

void CDriveMap::RequestDelayedUpdate() {
    worker_->QueueDelayedMethod(delayedUpdateTimer_, [this] { QueueCompute(); });
}

void CDriveMap::Compute() {
    const SRequest request = TakeRequest();
    const STarget& target = request.target;
    {
        const ScopeExit computed([&] {
            for (const auto& then : request.waiters)
                then();
        });
        if (target.volume && target.volume->IsInitialized() && target.blockCount > 0) {
            if (!request.blockDataDirty && request.previous)
                Publish(target, *request.previous);
            else if (request.blockDataDirty && WaitForFiles(target))
                Publish(target, Summarize(target));
        }
    }
    // Whoever changed the target is waiting to see it.
    if (throttle_ && IsWanted(target)) {
        const HANDLE wakers[] = {stopEvent_.Get(), unthrottledEvent_.Get()};
        ::WaitForMultipleObjects(std::size(wakers), wakers, FALSE, throttlePause_);
    }
}

CDriveMap::SRequest CDriveMap::TakeRequest() {
    const std::lock_guard lock{lock_};
    computePending_ = false;
    return {target_, std::exchange(blockDataDirty_, false), GetBlocks(), std::exchange(waiters_, {})};
}

// The volume itself would wait out a paused search, even after the user has gone on to another drive.
bool CDriveMap::WaitForFiles(const STarget& target) const {
    return target.volume->GetFileCollection().LockUnless([&] { return !IsWanted(target); }).owns_lock();
}

MapBlocks CDriveMap::Summarize(const STarget& target) const {
    MapBlocks blocks(target.blockCount);
    target.volume->UpdateDriveMap(blocks);
    CBlockOverlays overlays{*target.volume, blocks};
    overlays.MarkPageFile();
    overlays.MarkMftZone();
    overlays.MarkHighlightedFiles(selection_.GetFileListFiles(), selection_.GetSearchResults(),
                                  [&] { return !IsWanted(target); });
    return blocks;
}

// Adds the moves of this moment and makes the blocks the current ones, unless they are no longer wanted.
void CDriveMap::Publish(const STarget& target, MapBlocks blocks) {
    SShownMoves shown = GetMoves();
    CBlockOverlays(*target.volume, blocks).MarkMoves(shown.moves);

    const std::lock_guard lock{lock_};
    if (!IsWanted(target))
        return;
    // Rare, and only ever to take marks away.
    if (shown.era != movesEra_) {
        shown = GetMoves();
        CBlockOverlays(*target.volume, blocks).MarkMoves(shown.moves);
    }
    for (const auto& [id, move] : shown.moves)
        moves_.MarkShown(id);
    // Their marks have to go again even if nothing else happens.
    if (!shown.moves.empty())
        RequestDelayedUpdate();
    blockCache_[target.letter] = std::make_shared<const MapBlocks>(std::move(blocks));
    BlocksUpdatedSignal(target.letter);
}

CDriveMap::SShownMoves CDriveMap::GetMoves() const {
    const std::lock_guard lock{lock_};
    return {movesShown_ ? moves_.Get() : CMoveTracker::Moves{}, movesEra_};
}

bool CDriveMap::IsWanted(const STarget& target) const {
    const std::lock_guard lock{lock_};
    return !stopping_ && target == target_;
}
