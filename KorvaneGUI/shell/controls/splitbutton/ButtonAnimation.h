#pragma once

#include <cstdint>

// The values are a theme's push-button states.
enum class EButtonState { Normal = 1, Hot, Pressed, Disabled, Defaulted };

// Counts the ticks of the fade between two states of a button, and of the glow while it is the default one.
class CButtonAnimation {
public:
    void StartFade(EButtonState from, EButtonState to);

    // Returns whether the button needs repainting.
    bool Tick(EButtonState state);

    bool IsFading() const { return transitionSteps_ > 0; }
    // Of the previous face over the present one.
    uint8_t FadeOpacity() const { return static_cast<uint8_t>(alphaStep_ * transitionSteps_); }
    // Of the hot face over the defaulted one.
    uint8_t GlowOpacity() const;

private:
    int transitionSteps_ = 0;
    int alphaStep_ = 0;
    int pulse_ = 0;
};
