#include "tests/rig/drives/Supervisor.h"

#include <algorithm>

#include "tests/rig/drives/Bitmap.h"
#include "tests/rig/drives/Refusal.h"

namespace Rig {

void CSupervisor::HoldVacated(int moves, EHeldClusters look) {
    movesToHold_ = moves;
    heldLook_ = look;
    held_.clear();
}

void CSupervisor::AllowMoves(int moves) {
    movesAllowed_ = moves;
    moveWaiting_ = false;
}

bool CSupervisor::Admit(ECall call) {
    if (call == ECall::Move && !AdmitMove())
        return false;
    ++calls_[static_cast<size_t>(ECall::Any)];
    ++calls_[static_cast<size_t>(call)];
    FailIfDue(call);
    if (call == ECall::Flush)
        held_.clear();
    return true;
}

bool CSupervisor::AdmitMove() {
    moveWaiting_ = movesAllowed_ == 0;
    if (moveWaiting_)
        return false;
    if (moveTime_ != Clock::duration::zero()) {
        moveDue_ = moveDue_.value_or(Clock::now() + moveTime_);
        if (Clock::now() < *moveDue_)
            return false;
        moveDue_.reset();
    }
    --movesAllowed_;
    ++movesTried_;
    while (!held_.empty() && held_.front().lastMove < movesTried_)
        held_.pop_front();
    return true;
}

void CSupervisor::FailIfDue(ECall call) {
    if (failure_.times == 0 || (failure_.call != ECall::Any && failure_.call != call))
        return;
    if (failure_.nth > 1) {
        --failure_.nth;
        return;
    }
    --failure_.times;
    throw SRefusal{failure_.error};
}

bool CSupervisor::MayOccupy(SRun target) {
    if (moveToForestall_ && movesTried_ >= *moveToForestall_) {
        moveToForestall_.reset();
        taken_.push_back({target.lcn, 1});
    }
    const auto overlaps = [&](const SRun& run) { return run.lcn < target.End() && target.lcn < run.End(); };
    return std::ranges::none_of(taken_, overlaps) && std::ranges::none_of(held_, overlaps, &SHeld::run);
}

void CSupervisor::NoteVacated(const Runs& runs) {
    if (movesToHold_ == 0)
        return;
    for (const SRun& run : runs)
        held_.push_back({run, movesTried_ + movesToHold_});
}

void CSupervisor::MarkWithheld(int64_t firstLcn, std::span<uint8_t> bitmap) const {
    const auto mark = [&](const SRun& run) { MarkClusters(bitmap, {run.lcn - firstLcn, run.count}, true); };
    std::ranges::for_each(taken_, mark);
    if (heldLook_ == EHeldClusters::LookUsed)
        std::ranges::for_each(held_, mark, &SHeld::run);
}

}  // namespace Rig
