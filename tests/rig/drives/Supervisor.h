#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <span>

#include "tests/rig/drives/Faults.h"
#include "tests/rig/drives/Layout.h"

namespace Rig {

// Counts the calls on one drive and makes the trouble that a test has ordered. CMemoryDrive describes the orders.
class CSupervisor {
public:
    void Fail(const SFailure& failure) { failure_ = failure; }
    void TakeTarget(int nth) { moveToForestall_ = movesTried_ + nth; }
    void HoldVacated(int moves, EHeldClusters look);
    void SlowMoves(int milliseconds) { moveTime_ = std::chrono::milliseconds(milliseconds); }
    void AllowMoves(int moves);

    bool IsMoveWaiting() const { return moveWaiting_; }
    int64_t Calls(ECall call) const { return calls_[static_cast<size_t>(call)]; }

    bool Admit(ECall call);
    // For a move whose target the file system itself has free.
    bool MayOccupy(SRun target);
    void NoteVacated(const Runs& runs);
    void MarkWithheld(int64_t firstLcn, std::span<uint8_t> bitmap) const;

private:
    using Clock = std::chrono::steady_clock;

    struct SHeld {
        SRun run;
        int64_t lastMove;
    };

    bool AdmitMove();
    void FailIfDue(ECall call);

    std::array<int64_t, static_cast<size_t>(ECall::Move) + 1> calls_{};
    SFailure failure_{.times = 0};

    int64_t movesAllowed_ = kForever;
    bool moveWaiting_ = false;
    Clock::duration moveTime_{};
    std::optional<Clock::time_point> moveDue_;

    int64_t movesTried_ = 0;
    std::optional<int64_t> moveToForestall_;
    Runs taken_;
    int movesToHold_ = 0;
    EHeldClusters heldLook_ = EHeldClusters::LookFree;
    std::deque<SHeld> held_;
};

}  // namespace Rig
