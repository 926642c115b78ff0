#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <utility>

class CVolume;

struct PendingOperation {
    enum class EKind { Defragment, QuickDefrag, FreeSpace };
    enum class EMethod { Classic, SinglePass };

    EKind kind = EKind::Defragment;
    std::shared_ptr<CVolume> volume;  // never empty
    bool severalVolumes = false;
    EMethod method = EMethod::SinglePass;  // of Defragment
    bool noFragmentation = false;          // of FreeSpace

    // Has the drive show that this operation will not run, or that it could not.
    void ReportAborted() const;
    void ReportFailed() const;
};

// The whole-drive operations that wait for their turn. For the window thread alone.
class CDefragSchedule {
public:
    void Push(PendingOperation operation) { entries_.push_back(std::move(operation)); }
    std::optional<PendingOperation> Pop();

    // Empties the schedule and has the drive of each entry show it as aborted.
    void AbortAll();

    const std::deque<PendingOperation>& GetEntries() const { return entries_; }

private:
    std::deque<PendingOperation> entries_;
};
