#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "KorvaneGUI/drivemap/model/DriveMapSelectionHandler.h"
#include "KorvaneGUI/drivemap/model/MapBlocks.h"
#include "KorvaneGUI/drivemap/model/MoveTracker.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Event.h"
#include "WinKit/Signal.h"

class CThreadMethodMarshaler;
class CVolume;
struct SFileFragment;

// Folds the current volume's clusters into the blocks of the drive map, on a worker of its own.
//
// Any thread may call it, and no call waits for the volume: a volume reports its changes while it holds its own locks,
// and a paused search can hold those for as long as the user likes. Only the worker asks the volume anything.
class CDriveMap {
public:
    CDriveMap();
    ~CDriveMap();

    // Stops the worker; requests are ignored from then on.
    void Shutdown();

    void SetVolume(wchar_t letter, std::shared_ptr<CVolume> volume);
    void OnVolumeRemoved(wchar_t letter);
    void SetBlockCount(int count);
    // While a long task runs, the map is computed twice a second at most.
    void SetThrottle(bool throttle) { throttle_ = throttle; }

    // Has everything computed again. Requests made before the worker gets to them are served together.
    void Update();

    // The start and the end of a move on the current volume.
    void OnFragmentsChanged(long moveId, std::span<const SFileFragment> fragments, int64_t targetCluster,
                            int64_t clusterCount);
    void OnFileChanged(long moveId);

    // Null while there is nothing to show.
    SharedMapBlocks GetBlocks() const;
    CDriveMapSelectionHandler& GetSelectionHandler() { return selection_; }

    // New blocks for the volume of this letter. Raised on any thread.
    Signal<wchar_t> BlocksUpdatedSignal;

private:
    // What a computation is for; its result is dropped when that has changed in the meantime.
    struct STarget {
        std::shared_ptr<CVolume> volume;
        wchar_t letter = 0;
        int blockCount = 0;

        bool operator==(const STarget&) const = default;
    };

    void QueueCompute();
    void RequestDelayedUpdate();
    void Compute();
    std::optional<MapBlocks> Summarize(const STarget& target) const;
    bool IsCurrent(const STarget& target) const;
    void Publish(const STarget& target, MapBlocks blocks);
    void StoreBlocks(SharedMapBlocks blocks);

    CDriveMapSelectionHandler selection_{[this] { Update(); }};
    std::atomic<bool> throttle_ = false;
    CEvent stopping_{EReset::Manual};

    mutable CCriticalSection lock_;
    STarget target_;
    std::map<wchar_t, SharedMapBlocks> blockCache_;
    CMoveTracker moves_;
    bool blockDataDirty_ = true;
    bool computePending_ = false;

    std::unique_ptr<CThreadMethodMarshaler> worker_;
    HANDLE delayedUpdateTimer_ = nullptr;
};
