#pragma once

#include <memory>
#include <vector>

#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "WinKit/ui/WindowRef.h"

// Takes the schedule's operations to the scheduler one at a time, with the questions that have to come before each.
class CScheduleDispatcher {
public:
    CScheduleDispatcher(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator);

    // Queues the operation for each of the volumes, or else for the current one, and starts the first.
    void Schedule(PendingOperation operation, std::vector<std::shared_ptr<CVolume>> volumes);

    // A failed entry has its drive show the failure.
    enum class EOutcome { Started, Skipped, Failed, Declined };

    // Passes over drives that are gone or fail. When the user declines, the whole schedule is given up. Tells
    // whether an operation was started, the schedule was given up, or nothing was left to start (Skipped).
    EOutcome DispatchNextScheduledOperation();

    // Whether an operation waits whose drive is still there.
    bool HasWorkLeft() const;

private:
    EOutcome Dispatch(const PendingOperation& operation);
    EOutcome StartDriveDefrag(const PendingOperation& operation);
    EOutcome StartFreeSpaceDefrag(const PendingOperation& operation);
    EOutcome Start(LongTask task);
    bool IsVolumePresent(const std::shared_ptr<CVolume>& volume) const;
    bool RunCleanupPrompt() const;
    bool InitializeVolume(const PendingOperation& operation) const;

    CWindowRef frame_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    bool cleanupPromptPending_ = true;
};
