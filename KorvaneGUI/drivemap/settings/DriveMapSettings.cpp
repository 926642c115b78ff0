#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"

#include <climits>

namespace {

constexpr SDriveMapLook kModernLook{10, 10, EDriveMapMode::Blocks, EDriveMapDrawingMode::Gradient};
constexpr SDriveMapLook kOriginalLook{8, 8, EDriveMapMode::Blocks, EDriveMapDrawingMode::Plain};
constexpr SDriveMapLook kDefaultCustomLook;

// No window is larger than its 16-bit coordinates allow.
int SizeOr(int stored, int fallback) {
    return stored >= 0 && stored <= SHRT_MAX ? stored : fallback;
}

}  // namespace

bool CDriveMapSettings::IsCustom() const {
    return settingsMode != EDriveMapSettingsMode::Modern && settingsMode != EDriveMapSettingsMode::Original;
}

// A view that no version of the program stores sets no sizes of its own and leaves the colours as they are.
SDriveMapLook CDriveMapSettings::Resolve() const {
    switch (settingsMode) {
    case EDriveMapSettingsMode::Modern:
        return kModernLook;
    case EDriveMapSettingsMode::Original:
        return kOriginalLook;
    case EDriveMapSettingsMode::Custom:
        return {SizeOr(minBlockWidth, kDefaultCustomLook.minBlockWidth),
                SizeOr(minBlockHeight, kDefaultCustomLook.minBlockHeight), mode, drawingMode};
    default:
        return {0, 0, mode, drawingMode};
    }
}

std::shared_ptr<CDriveMapColorStorage> SelectDriveMapColors(const CDriveMapSettings& settings) {
    using enum CDriveMapColorStorage::EScheme;
    if (settings.settingsMode == EDriveMapSettingsMode::Custom)
        settings.colorStorage->UseCustomColors();
    else if (!settings.IsCustom())
        settings.colorStorage->UseScheme(settings.settingsMode == EDriveMapSettingsMode::Modern ? Modern : Original);
    return settings.colorStorage;
}
