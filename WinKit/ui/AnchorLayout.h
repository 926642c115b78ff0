#pragma once

#include <vector>

#include "WinKit/ui/WindowRef.h"

// How much of its parent's growth a control moves and grows by, in percent.
struct SAnchor {
    int moveX = 0;
    int moveY = 0;
    int sizeX = 0;
    int sizeY = 0;

    constexpr SAnchor operator|(const SAnchor& other) const {
        return {moveX + other.moveX, moveY + other.moveY, sizeX + other.sizeX, sizeY + other.sizeY};
    }
};

constexpr SAnchor kMoveX{.moveX = 100};
constexpr SAnchor kMoveY{.moveY = 100};
constexpr SAnchor kSizeX{.sizeX = 100};
constexpr SAnchor kSizeY{.sizeY = 100};

// Keeps controls in their places while their parent is resized.
class CAnchorLayout {
public:
    // Takes the control's present place in its parent's present size as the design. Adding it again renews that.
    void Add(CWindowRef control, SAnchor anchor);
    void Clear() { entries_.clear(); }
    void Apply(CSize parentSize) const;

private:
    struct SEntry {
        CWindowRef control;
        SAnchor anchor;
        CRect bounds;
        CSize parentSize;

        CRect BoundsIn(CSize newParentSize) const;
    };

    std::vector<SEntry> entries_;
};
