#pragma once

#include <cstdint>
#include <optional>

#include "KorvaneGUI/shell/controls/DialogUnits.h"
#include "WinKit/ui/Geometry.h"

struct SDrivePageLayout {
    CRect statusGroup;
    CRect status;
    CRect propertiesGroup;
    CRect chart;
};

// The groups keep their top; statusHeight is what the status panel asks for.
SDrivePageLayout LayOutDrivePage(CSize page, int groupTop, int statusHeight, const SDialogUnits& units);

// The page's height that shows the whole status panel, and the smallest pie above its legend, in the groups.
int GetDrivePageNeededHeight(int groupTop, int statusHeight, int legendHeight, const SDialogUnits& units);

// The pie's place above a legend of that height; none when there is too little room for one.
std::optional<CRect> PlacePie(CSize chart, int legendHeight, const SDialogUnits& units);

// In degrees. A full drive keeps a hairline gap.
double GetUsedAngle(int64_t total, int64_t free);
