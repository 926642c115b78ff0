#include "KorvaneGUI/shell/controls/LimitedSplitterWindow.h"

#include <algorithm>
#include <utility>

#include "WinKit/ScopeExit.h"

int CLimitedSplitterWindowT::Constrain(int position) {
    // The user, or a stored proportion, has placed the bar: that is now the height to come back to.
    if (!resizing_ && position != Position())
        heldBack_ = 0;
    if (resizing_ && firstLimit_) {
        position = std::min(position, std::max({Position(), *firstLimit_, heldBack_}));
        position = std::min(position, std::max(UsableHeight() - secondRoom_, *firstLimit_));
        if (shrinkSecondFirst_)
            position = std::max(position, std::min(Position(), *firstLimit_));
    }
    const int least = firstLimit_ ? std::min(firstMinimum_, *firstLimit_) : firstMinimum_;
    position = std::min(std::max(position, least), UsableHeight() - secondMinimum_);
    return CSplitterWindow::Constrain(position);
}

// It may be called while the panes are laid out for a resize, which goes on afterwards.
void CLimitedSplitterWindowT::KeepInLimits() {
    const bool resizing = std::exchange(resizing_, true);
    const ScopeExit done([this, resizing] { resizing_ = resizing; });
    SetSplitterPos(Position());
}

void CLimitedSplitterWindowT::Refit() {
    resizing_ = true;
    const ScopeExit done([this] { resizing_ = false; });
    SetProportion(Proportion());
}

void CLimitedSplitterWindowT::OnResized(int previousHeight) {
    resizing_ = true;
    const ScopeExit done([this] { resizing_ = false; });
    const int before = Position();
    if (heightThreshold_) {
        ShareResize(ClientRect().Height() - previousHeight);
        // Whatever way the bar went, the second pane keeps its minimum: the first one gives way.
        SetSplitterPos(Position(), false);
    } else {
        SetProportion(Proportion());
    }
    if (Position() < before)
        heldBack_ = std::max(heldBack_, before);
    else if (Position() >= heldBack_)
        heldBack_ = 0;
    LayOut();
}

void CLimitedSplitterWindowT::ShareResize(int change) {
    unsharedGrowth_ += change;
    if (const int share = unsharedGrowth_ / 2; share != 0) {
        unsharedGrowth_ = 0;
        if (share > 0)
            SetSplitterPos(Position() + share, false);
        else
            OnShrunk();
    }
}

void CLimitedSplitterWindowT::OnShrunk() {
    if (ClientRect().Height() > *heightThreshold_) {
        keepProportion_ = false;
    } else if (keepProportion_) {
        SetProportion(Proportion());
    } else if (UsableHeight() > 0) {
        keepProportion_ = true;
        SetProportion(Position() * kProportionScale / UsableHeight());
    }
}
