#include "KorvaneGUI/shell/controls/splitbutton/ButtonAnimation.h"

#include <algorithm>

namespace {

constexpr int kFullOpacity = 250;
constexpr int kPulseTicks = 40;

constexpr int kQuickFade = 2;
constexpr int kShortFade = 4;
constexpr int kLingeringFade = 20;

int FadeSteps(EButtonState from, EButtonState to) {
    switch (to) {
    case EButtonState::Normal:
        return from == EButtonState::Hot ? kLingeringFade : kShortFade;
    case EButtonState::Defaulted:
        return from == EButtonState::Hot ? kLingeringFade : kQuickFade;
    case EButtonState::Hot:
        return from == EButtonState::Pressed ? kShortFade : kQuickFade;
    case EButtonState::Pressed:
        return kQuickFade;
    default:
        return kShortFade;
    }
}

}  // namespace

void CButtonAnimation::StartFade(EButtonState from, EButtonState to) {
    transitionSteps_ = FadeSteps(from, to);
    alphaStep_ = kFullOpacity / transitionSteps_;
    pulse_ = 0;
}

bool CButtonAnimation::Tick(EButtonState state) {
    if (IsFading()) {
        --transitionSteps_;
        return true;
    }
    if (state != EButtonState::Defaulted)
        return false;
    pulse_ = (pulse_ + 1) % (kPulseTicks + 1);
    return pulse_ % 2 == 0;
}

uint8_t CButtonAnimation::GlowOpacity() const {
    const int rising = pulse_ * 2 * kFullOpacity / kPulseTicks;
    return static_cast<uint8_t>(std::min(rising, 2 * kFullOpacity - rising));
}
