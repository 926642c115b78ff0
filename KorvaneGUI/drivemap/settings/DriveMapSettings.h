#pragma once

#include <memory>

#include "KorvaneGUI/drivemap/settings/DriveMapColorStorage.h"

// These numbers are stored, and are read back unchecked: a value may be none of the named ones.
enum class EDriveMapMode { Blocks = 0, Bars = 1 };
enum class EDriveMapDrawingMode { Plain = 0, Gradient = 1 };
enum class EDriveMapSettingsMode { Modern = 0, Original = 1, Custom = 2 };

// How the map's blocks are drawn. Starts as the custom view does before the user has changed it.
struct SDriveMapLook {
    int minBlockWidth = 10;
    int minBlockHeight = 14;
    EDriveMapMode mode = EDriveMapMode::Bars;
    EDriveMapDrawingMode drawingMode = EDriveMapDrawingMode::Gradient;

    bool operator==(const SDriveMapLook&) const = default;
};

// The user's choice of view. The inherited look is that of the custom view, and is kept while another is chosen.
struct CDriveMapSettings : SDriveMapLook {
    std::shared_ptr<CDriveMapColorStorage> colorStorage;
    EDriveMapSettingsMode settingsMode = EDriveMapSettingsMode::Modern;

    // A stored view that is none of the three is taken for the custom one: its sizes and colours are the user's own,
    // and the settings sheet shows and edits them as such.
    bool IsCustom() const;
    // The look of the chosen view.
    SDriveMapLook Resolve() const;
};

// Switches the settings' colour storage to the colours of the chosen view, and returns it.
std::shared_ptr<CDriveMapColorStorage> SelectDriveMapColors(const CDriveMapSettings& settings);
