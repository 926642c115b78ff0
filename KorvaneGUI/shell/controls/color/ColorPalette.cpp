#include "KorvaneGUI/shell/controls/color/ColorPalette.h"

#include <algorithm>

const std::array<SNamedColor, kPaletteColors> kColorPalette{{
    {L"Black", RGB(0, 0, 0)},
    {L"Brown", RGB(165, 42, 0)},
    {L"Dark Olive Green", RGB(0, 64, 64)},
    {L"Dark Green", RGB(0, 85, 0)},
    {L"Dark Teal", RGB(0, 0, 94)},
    {L"Dark blue", RGB(0, 0, 139)},
    {L"Indigo", RGB(75, 0, 130)},
    {L"Dark grey", RGB(40, 40, 40)},
    {L"Dark red", RGB(139, 0, 0)},
    {L"Orange", RGB(255, 104, 32)},
    {L"Dark yellow", RGB(139, 139, 0)},
    {L"Green", RGB(0, 147, 0)},
    {L"Teal", RGB(56, 142, 142)},
    {L"Blue", RGB(0, 0, 255)},
    {L"Blue-grey", RGB(123, 123, 192)},
    {L"Grey - 40", RGB(102, 102, 102)},
    {L"Red", RGB(255, 0, 0)},
    {L"Light orange", RGB(255, 173, 91)},
    {L"Lime", RGB(50, 205, 50)},
    {L"Sea green", RGB(60, 179, 113)},
    {L"Aqua", RGB(127, 255, 212)},
    {L"Light blue", RGB(125, 158, 192)},
    {L"Violet", RGB(128, 0, 128)},
    {L"Grey - 50", RGB(127, 127, 127)},
    {L"Pink", RGB(255, 192, 203)},
    {L"Gold", RGB(255, 215, 0)},
    {L"Yellow", RGB(255, 255, 0)},
    {L"Bright green", RGB(0, 255, 0)},
    {L"Turquoise", RGB(64, 224, 208)},
    {L"Skyblue", RGB(192, 255, 255)},
    {L"Plum", RGB(72, 0, 72)},
    {L"Light grey", RGB(192, 192, 192)},
    {L"Rose", RGB(255, 228, 225)},
    {L"Tan", RGB(210, 180, 140)},
    {L"Light yellow", RGB(255, 255, 224)},
    {L"Pale green ", RGB(152, 251, 152)},
    {L"Pale turquoise", RGB(175, 238, 238)},
    {L"Pale blue", RGB(104, 131, 139)},
    {L"Lavender", RGB(230, 230, 250)},
    {L"White", RGB(255, 255, 255)},
}};

namespace {

constexpr int kColumns = 8;
constexpr int kRows = kPaletteColors / kColumns;

int StepOfKey(UINT key) {
    switch (key) {
    case VK_LEFT:
        return -1;
    case VK_RIGHT:
        return 1;
    case VK_UP:
        return -kColumns;
    case VK_DOWN:
        return kColumns;
    default:
        return 0;
    }
}

int Neighbor(int item, int step) {
    const bool backwards = step < 0;
    switch (item) {
    case kNoItem:
        return backwards ? kMoreColorsItem : kAutomaticItem;
    case kAutomaticItem:
        return backwards ? kMoreColorsItem : 0;
    case kMoreColorsItem:
        return backwards ? kPaletteColors - 1 : kAutomaticItem;
    }
    if (item + step < 0)
        return kAutomaticItem;
    return item + step < kPaletteColors ? item + step : kMoreColorsItem;
}

}  // namespace

bool SColorPickerItems::Has(int item) const {
    return item >= 0 || (item == kAutomaticItem && !automaticText.empty()) ||
           (item == kMoreColorsItem && !moreColorsText.empty());
}

int SColorPickerItems::FindCurrentItem(COLORREF color) const {
    if (color == AutomaticColor && Has(kAutomaticItem))
        return kAutomaticItem;
    const auto found = std::ranges::find(kColorPalette, color, &SNamedColor::color);
    if (found != kColorPalette.end())
        return static_cast<int>(found - kColorPalette.begin());
    return Has(kMoreColorsItem) ? kMoreColorsItem : kNoItem;
}

int SColorPickerItems::AfterKey(int item, UINT key) const {
    const int step = StepOfKey(key);
    if (step == 0)
        return item;
    do
        item = Neighbor(item, step);
    while (!Has(item));
    return item;
}

CColorPickerLayout::CColorPickerLayout(const SColorPickerItems& items, SIZE text, SIZE edge, int cellSize)
    : cellSize_(cellSize) {
    constexpr LONG kTextPadding = 2 * (kTextBorder + kTextMargin);
    const LONG gridWidth = kColumns * cellSize_;
    const LONG width = std::max(gridWidth, text.cx + kTextPadding);
    const LONG textHeight = text.cy + kTextPadding;

    automatic_ = {edge.cx, edge.cy, edge.cx + width, edge.cy + (items.Has(kAutomaticItem) ? textHeight : 0)};
    const LONG gridLeft = edge.cx + (width - gridWidth) / 2;
    grid_ = {gridLeft, automatic_.bottom, gridLeft + gridWidth, automatic_.bottom + kRows * cellSize_};
    moreColors_ = {edge.cx, grid_.bottom, edge.cx + width,
                   grid_.bottom + (items.Has(kMoreColorsItem) ? textHeight : 0)};
    size_ = {moreColors_.right + edge.cx, moreColors_.bottom + edge.cy};
}

RECT CColorPickerLayout::GetCellRect(int item) const {
    if (item == kAutomaticItem)
        return automatic_;
    if (item == kMoreColorsItem)
        return moreColors_;
    const LONG left = grid_.left + item % kColumns * cellSize_;
    const LONG top = grid_.top + item / kColumns * cellSize_;
    return {left, top, left + cellSize_, top + cellSize_};
}

int CColorPickerLayout::HitTest(POINT point) const {
    if (::PtInRect(&moreColors_, point))
        return kMoreColorsItem;
    if (::PtInRect(&automatic_, point))
        return kAutomaticItem;
    if (!::PtInRect(&grid_, point))
        return kNoItem;
    return (point.y - grid_.top) / cellSize_ * kColumns + (point.x - grid_.left) / cellSize_;
}

POINT CColorPickerLayout::Place(const RECT& button, const RECT& workArea) const {
    const LONG left = std::max(workArea.left, std::min(button.left, workArea.right - size_.cx));
    const bool fitsBelow = button.bottom + size_.cy <= workArea.bottom;
    return {left, fitsBelow ? button.bottom : button.top - size_.cy};
}
