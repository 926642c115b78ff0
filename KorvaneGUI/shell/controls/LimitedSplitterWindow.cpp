#include "KorvaneGUI/shell/controls/LimitedSplitterWindow.h"

#include <algorithm>

#include "WinKit/ScopeExit.h"

int CLimitedSplitterWindowT::Constrain(int position) {
    if (resizing_ && firstLimit_)
        position = std::min(position, std::max(Position(), *firstLimit_));
    position = std::min(std::max(position, firstMinimum_), UsableHeight() - secondMinimum_);
    return CSplitterWindow::Constrain(position);
}

void CLimitedSplitterWindowT::Refit() {
    resizing_ = true;
    const ScopeExit done([this] { resizing_ = false; });
    SetProportion(Proportion());
}

void CLimitedSplitterWindowT::OnResized(int previousHeight) {
    resizing_ = true;
    const ScopeExit done([this] { resizing_ = false; });
    if (!heightThreshold_)
        return SetProportion(Proportion());

    unsharedGrowth_ += ClientRect().Height() - previousHeight;
    if (const int share = unsharedGrowth_ / 2; share != 0) {
        unsharedGrowth_ = 0;
        if (share > 0)
            SetSplitterPos(Position() + share, false);
        else
            OnShrunk();
    }
    LayOut();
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
