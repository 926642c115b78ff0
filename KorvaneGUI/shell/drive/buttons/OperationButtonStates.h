#pragma once

// What the Defragment button acts on.
enum class EDefragButtonMode { Nothing, Drive, HighlightedFiles, CheckedFiles };

enum class EOperationPhase {
    Idle,
    Running,
    Pausing,  // asked to pause, but not heard from since
    Paused,
    Stopping,
};

// Which of the four operation buttons are enabled.
struct SOperationButtonStates {
    bool analyze = false;
    bool defragment = false;
    bool pause = false;
    bool stop = false;

    bool operator==(const SOperationButtonStates&) const = default;
};

constexpr SOperationButtonStates GetOperationButtonStates(EOperationPhase phase, EDefragButtonMode mode,
                                                          bool singleSelection) {
    if (phase == EOperationPhase::Idle)
        return {.analyze = singleSelection, .defragment = mode != EDefragButtonMode::Nothing};
    if (phase == EOperationPhase::Stopping)
        return {};
    return {.pause = phase != EOperationPhase::Pausing, .stop = true};
}
