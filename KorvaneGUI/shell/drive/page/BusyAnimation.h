#pragma once

#include <windows.h>

// The status panel's own timer, which moves its busy animation on.
constexpr UINT_PTR kBusyAnimationTimer = 1;

// The frame that the busy animation shows after a timer's tick: the next one, for the animation's own timer while the
// panel is busy, and the same one otherwise.
int FrameAfterTick(int frame, int frameCount, UINT_PTR timer, bool busy);
