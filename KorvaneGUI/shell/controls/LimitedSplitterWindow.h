#pragma once

#include <algorithm>
#include <optional>

#include "WinKit/ui/controls/Splitter.h"

// A splitter whose panes keep minimum heights, and whose upper pane grows no further than its content needs.
class CLimitedSplitterWindowT : public CSplitterWindow {
public:
    void SetFirstPaneMinimum(int height) { firstMinimum_ = height; }
    void SetSecondPaneMinimum(int height) { secondMinimum_ = height; }
    int MinimumHeight() const { return firstMinimum_ + BarHeight() + secondMinimum_; }
    // The height that gives the first pane its limit and the second one its minimum.
    int RoomHeight() const { return std::max(firstMinimum_, firstLimit_.value_or(0)) + BarHeight() + secondMinimum_; }

    // Resizing the window doesn't make the first pane higher than this, nor than it was before a smaller window held it
    // down; dragging the bar may.
    void SetFirstPaneLimit(int height) { firstLimit_ = height; }

    // A first pane that holds more than its content needs gives that up, also below its minimum, before the second
    // pane has to go below this height; resizing the window or calling KeepInLimits moves the bar for it.
    void SetSecondPaneRoom(int height) { secondRoom_ = height; }
    void KeepInLimits();

    // On a resize, the second pane gives way before the first one goes below its limit.
    void ShrinkSecondPaneFirst() { shrinkSecondFirst_ = true; }

    // Places the bar where the minimums now allow, as a resize would, and keeps its proportion, so that a first pane
    // that the second one has held down grows again once there is room.
    void Refit();

    // In place of keeping their proportion, the panes share any growth equally, and the second one alone shrinks until
    // the splitter is down to this height.
    void ShareGrowth(int heightThreshold) { heightThreshold_ = heightThreshold; }

private:
    int Constrain(int position) override;
    void OnResized(int previousHeight) override;
    void ShareResize(int change);
    void OnShrunk();

    int firstMinimum_ = 0;
    int secondMinimum_ = 0;
    int secondRoom_ = 0;
    std::optional<int> firstLimit_;
    std::optional<int> heightThreshold_;
    bool resizing_ = false;
    bool keepProportion_ = false;
    bool shrinkSecondFirst_ = false;
    int unsharedGrowth_ = 0;  // an odd pixel waits for the next change
    int heldBack_ = 0;        // the first pane's height before the window shrank it
};
