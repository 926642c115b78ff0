#include "WinKit/ui/AnchorLayout.h"

void CAnchorLayout::Add(CWindowRef control, SAnchor anchor) {
    std::erase_if(entries_, [control](const SEntry& entry) { return entry.control.Handle() == control.Handle(); });
    entries_.push_back({control, anchor, control.Bounds(), control.Parent().ClientRect().Size()});
}

void CAnchorLayout::Apply(CSize parentSize) const {
    for (const SEntry& entry : entries_)
        entry.control.Move(entry.BoundsIn(parentSize));
    // Controls that move one after the other copy each other's pixels, and static ones don't repaint when resized.
    for (const SEntry& entry : entries_)
        entry.control.Invalidate();
}

CRect CAnchorLayout::SEntry::BoundsIn(CSize newParentSize) const {
    const auto x = [&](int percent) { return (newParentSize.cx - parentSize.cx) * percent / 100; };
    const auto y = [&](int percent) { return (newParentSize.cy - parentSize.cy) * percent / 100; };
    return {bounds.left + x(anchor.moveX), bounds.top + y(anchor.moveY), bounds.right + x(anchor.moveX + anchor.sizeX),
            bounds.bottom + y(anchor.moveY + anchor.sizeY)};
}
