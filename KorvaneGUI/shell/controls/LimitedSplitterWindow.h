#pragma once

#include <optional>

#include "WinKit/ui/controls/Splitter.h"

// A splitter whose panes keep minimum heights, and whose upper pane grows no further than its content needs.
class CLimitedSplitterWindowT : public CSplitterWindow {
public:
    void SetFirstPaneMinimum(int height) { firstMinimum_ = height; }
    void SetSecondPaneMinimum(int height) { secondMinimum_ = height; }
    int MinimumHeight() const { return firstMinimum_ + BarHeight() + secondMinimum_; }

    // Resizing the window doesn't make the first pane higher than this, nor than it was before a smaller window held it
    // down; dragging the bar may.
    void SetFirstPaneLimit(int height) { firstLimit_ = height; }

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
    std::optional<int> firstLimit_;
    std::optional<int> heightThreshold_;
    bool resizing_ = false;
    bool keepProportion_ = false;
    int unsharedGrowth_ = 0;  // an odd pixel waits for the next change
    int heldBack_ = 0;        // the first pane's height before the window shrank it
};
