#include "KorvaneGUI/shell/drive/page/BusyAnimation.h"

int FrameAfterTick(int frame, int frameCount, UINT_PTR timer, bool busy) {
    if (timer != kBusyAnimationTimer || !busy || frameCount <= 0)
        return frame;
    return (frame + 1) % frameCount;
}
