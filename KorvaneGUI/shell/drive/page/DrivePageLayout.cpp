#include "KorvaneGUI/shell/drive/page/DrivePageLayout.h"

#include <algorithm>

namespace {

// Lengths are in dialog units.
constexpr int kOuterMargin = 6;
constexpr int kGroupGap = 6;
constexpr int kNarrowestStatus = 150;
constexpr int kWidestStatus = 250;
constexpr int kPropertiesWidth = 200;
constexpr int kLowestContent = 60;
constexpr int kGroupPadding = 5;
constexpr int kGroupBorder = 2;
constexpr int kGroupCaption = 8;
constexpr int kStatusIndent = 5;
constexpr int kChartWidth = 170;
constexpr int kChartHeight = 120;

constexpr int kGapAboveLegend = 6;
constexpr int kLowestPie = 15;
constexpr int kHighestPie = 60;
constexpr int kNarrowestPie = 45;
constexpr int kWidestPie = 100;

CRect InsideOf(const CRect& group, const SDialogUnits& units) {
    return {group.left + units.X(kGroupBorder), group.top + units.Y(kGroupCaption), group.right - units.X(kGroupBorder),
            group.bottom - units.Y(kGroupBorder)};
}

int GroupHeight(int pageHeight, int statusHeight, const SDialogUnits& units) {
    const int padding = 2 * units.Y(kGroupPadding);
    const int lowest = units.Y(units.Y(kLowestContent) + padding);
    return std::min(std::max(statusHeight + padding, lowest), pageHeight - 2 * units.Y(kOuterMargin));
}

}  // namespace

SDrivePageLayout LayOutDrivePage(CSize page, int groupTop, int statusHeight, const SDialogUnits& units) {
    const int height = GroupHeight(page.cy, statusHeight, units);
    const int available = page.cx - 2 * units.X(kOuterMargin) - units.X(kGroupGap);
    const int statusWidth =
        std::clamp(available - units.X(kPropertiesWidth), units.X(kNarrowestStatus), units.X(kWidestStatus));
    const int propertiesWidth = std::clamp(available - statusWidth, 0, units.X(kPropertiesWidth));

    SDrivePageLayout layout;
    layout.statusGroup = {CPoint(units.X(kOuterMargin), groupTop), CSize(statusWidth, height)};
    layout.status = InsideOf(layout.statusGroup, units);
    layout.status.left += units.X(kStatusIndent);

    layout.propertiesGroup = {CPoint(layout.statusGroup.right + units.X(kGroupGap), groupTop),
                              CSize(propertiesWidth, height)};
    const CRect inside = InsideOf(layout.propertiesGroup, units);
    const CSize chart(std::min(units.X(kChartWidth), inside.Width()), std::min(units.X(kChartHeight), inside.Height()));
    layout.chart = {CPoint(inside.Centered(chart).left, inside.top), chart};
    return layout;
}

int GetDrivePageNeededHeight(int groupTop, int statusHeight, int legendHeight, const SDialogUnits& units) {
    const int statusGroup = statusHeight + 2 * units.Y(kGroupPadding);
    const int chrome = units.Y(kGroupCaption) + units.Y(kGroupBorder);
    const int propertiesGroup = chrome + units.Y(kGapAboveLegend) + units.Y(kLowestPie) + legendHeight;
    return groupTop + std::max(statusGroup, propertiesGroup) + units.Y(kOuterMargin);
}

std::optional<CRect> PlacePie(CSize chart, int legendHeight, const SDialogUnits& units) {
    const int room = chart.cy - units.Y(kGapAboveLegend) - legendHeight;
    if (room < units.Y(kLowestPie) || chart.cx < units.X(kNarrowestPie))
        return std::nullopt;
    const int width = std::min<int>(chart.cx, units.X(kWidestPie));
    const int height = std::min(room, units.Y(kHighestPie)) * width / units.X(kWidestPie);
    return CRect{CPoint((chart.cx - width) / 2, 0), CSize(width, std::max(height, units.Y(kLowestPie)))};
}

double GetUsedAngle(int64_t total, int64_t free) {
    constexpr double kFullTurn = 360;
    constexpr double kLargestAngle = 359.5;
    return total > 0 ? std::clamp(kFullTurn * (1 - static_cast<double>(free) / total), 0.0, kLargestAngle) : 0;
}
