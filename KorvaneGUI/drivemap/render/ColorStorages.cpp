#include "KorvaneGUI/drivemap/render/ColorStorages.h"

#include <algorithm>

#include "KorvaneGUI/drivemap/settings/LegendEntries.h"

namespace GraphicalDriveMap {

namespace {

constexpr COLORREF kNoStateColor = RGB(255, 255, 255);

int Fade(int channel) {
    return channel + (255 - channel) * 3 / 4;
}

}  // namespace

COLORREF CBasicColorStorage::GetColor(SBlockDisplayInfo block) const {
    using enum CDriveMapColorStorage::EColor;
    if (block.HoldsHighlightedFile())
        return colors_->GetColor(block.fragmented ? Fragmented : NotFragmented);
    const auto named = std::ranges::find(kLegendEntries, block.state, &SLegendEntry::state);
    return named == kLegendEntries.end() ? kNoStateColor : colors_->GetColor(named->slot);
}

COLORREF CGrayscaleColorStorageDecorator::GetColor(SBlockDisplayInfo block) const {
    const COLORREF color = inner_->GetColor(block);
    const int gray = (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
    return RGB(gray, gray, gray);
}

COLORREF CFadingColorStorageDecorator::GetColor(SBlockDisplayInfo block) const {
    const COLORREF color = inner_->GetColor(block);
    return block.faded ? RGB(Fade(GetRValue(color)), Fade(GetGValue(color)), Fade(GetBValue(color))) : color;
}

}  // namespace GraphicalDriveMap
