#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "KorvaneGUI/drivemap/model/DriveMapSelectionHandler.h"
#include "KorvaneGUI/drivemap/model/MapBlocks.h"
#include "KorvaneGUI/drivemap/model/MoveTracker.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Event.h"
#include "WinKit/Signal.h"

class CThreadMethodMarshaler;
class CVolume;
struct SClusterMove;

// Folds the current volume's clusters into the blocks of the drive map, on a worker of its own.
//
// Any thread may call it, and no call waits for the volume, whose file collection a paused search keeps locked for as
// long as the user likes. Only the worker asks the volume anything.
class CDriveMap {
public:
    // While a long task runs, the map rests this long after each computation.
    static constexpr DWORD kThrottlePause = 500;

    explicit CDriveMap(DWORD throttlePause = kThrottlePause);
    ~CDriveMap();

    // Stops the worker; requests are ignored from then on.
    void Shutdown();

    void SetVolume(wchar_t letter, std::shared_ptr<CVolume> volume);
    void OnVolumeRemoved(wchar_t letter);
    void SetBlockCount(int count);
    // While a long task runs, the map is computed twice a second at most. Lifting the throttle ends a rest at once:
    // the task's last word is to be seen straight away.
    void SetThrottle(bool throttle);

    // Has everything computed again. Requests made before the worker gets to them are served together.
    void Update();

    // The start and the end of a move on the volume of that letter. The volume may have stopped being the current one
    // since it reported the move, and then the move is no business of the map's.
    void OnFragmentsChanged(wchar_t letter, const SClusterMove& move);
    void OnFileChanged(wchar_t letter, int32_t moveId);
    // A run that sits out a pause moves nothing, even when it stopped in the middle of a move, and the map shows no
    // move until it goes on.
    void ShowMoves(bool shown);
    // The run has ended, and nothing that it reported is being moved any more.
    void ForgetMoves();
    // Runs `then` on the worker once the map has been computed afresh, or has turned out to have nothing to compute.
    void WhenComputed(std::function<void()> then);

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

    struct SRequest {
        STarget target;
        bool blockDataDirty;
        SharedMapBlocks previous;
        std::vector<std::function<void()>> waiters;
    };

    // What is to be marked as being moved. The era changes when moves are hidden or forgotten, and blocks marked in an
    // earlier one are marked again.
    struct SShownMoves {
        CMoveTracker::Moves moves;
        int era = 0;
    };

    void QueueCompute();
    void RequestDelayedUpdate();
    void Compute();
    SRequest TakeRequest();
    bool WaitForFiles(const STarget& target) const;
    MapBlocks Summarize(const STarget& target) const;
    void Publish(const STarget& target, MapBlocks blocks);
    SShownMoves GetMoves() const;
    bool IsWanted(const STarget& target) const;
    void Retarget(EStaleMarks marks);
    void ClearMoveMarks();

    CDriveMapSelectionHandler selection_{[this] { Update(); }};
    const DWORD throttlePause_;
    std::atomic<bool> throttle_ = false;
    std::atomic<bool> stopping_ = false;
    CEvent stopEvent_{EReset::Manual};
    CEvent unthrottledEvent_{EReset::Manual, true};

    mutable CCriticalSection lock_;
    STarget target_;
    std::map<wchar_t, SharedMapBlocks> blockCache_;  // the last blocks of every volume that has been shown
    CMoveTracker moves_;
    bool movesShown_ = true;
    int movesEra_ = 0;
    std::vector<std::function<void()>> waiters_;
    bool blockDataDirty_ = true;
    bool computePending_ = false;

    std::unique_ptr<CThreadMethodMarshaler> worker_;
    HANDLE delayedUpdateTimer_ = nullptr;
};
