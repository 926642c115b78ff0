#pragma once

#include <windows.h>

#include <array>
#include <string>

// What the colour picker offers, where each item lies, and how the arrow keys move among them.

// Stands for "the button's default colour"; no real colour has this value.
constexpr COLORREF AutomaticColor = 0xFF000000;

struct SNamedColor {
    const wchar_t* name;
    COLORREF color;
};

constexpr int kPaletteColors = 40;
extern const std::array<SNamedColor, kPaletteColors> kColorPalette;

// An item is the index of a colour or one of these.
constexpr int kNoItem = -1;
constexpr int kMoreColorsItem = -2;
constexpr int kAutomaticItem = -3;

// An item without a text is left out.
struct SColorPickerItems {
    std::wstring automaticText = L"Automatic";
    std::wstring moreColorsText = L"More Colors...";

    bool Has(int item) const;
    int FindCurrentItem(COLORREF color) const;

    // Any key but the four arrows stays on the item.
    int AfterKey(int item, UINT key) const;
};

class CColorPickerLayout {
public:
    static constexpr int kCellSize = 18;  // at 96 dpi
    static constexpr int kCellBorder = 2;
    static constexpr int kTextBorder = 3;
    static constexpr int kTextMargin = 2;

    // text is the extent that holds either text; edge is the width of the window's border.
    CColorPickerLayout(const SColorPickerItems& items, SIZE text, SIZE edge, int cellSize);

    SIZE Size() const { return size_; }
    RECT GetCellRect(int item) const;
    int HitTest(POINT point) const;

    // The top left corner on the screen: under the button, or above it when there is no room.
    POINT Place(const RECT& button, const RECT& workArea) const;

private:
    int cellSize_;
    RECT automatic_{};
    RECT grid_{};
    RECT moreColors_{};
    SIZE size_{};
};
