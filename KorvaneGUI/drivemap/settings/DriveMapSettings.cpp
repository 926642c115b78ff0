#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"

#include <climits>

namespace {

constexpr SDriveMapLook kModernLook{10, 10, EDriveMapMode::Blocks, EDriveMapDrawingMode::Gradient};
constexpr SDriveMapLook kOriginalLook{8, 8, EDriveMapMode::Blocks, EDriveMapDrawingMode::Plain};
constexpr SDriveMapLook kDefaultCustomLook;

// A block has at least one pixel each way, and no window is larger than its 16-bit coordinates allow.
int SizeOr(int stored, int fallback) {
    return stored >= 1 && stored <= SHRT_MAX ? stored : fallback;
}

}  // namespace

bool CDriveMapSettings::IsCustom() const {
    return settingsMode != EDriveMapSettingsMode::Modern && settingsMode != EDriveMapSettingsMode::Original;
}

SDriveMapLook CDriveMapSettings::Resolve() const {
    if (settingsMode == EDriveMapSettingsMode::Modern)
        return kModernLook;
    if (settingsMode == EDriveMapSettingsMode::Original)
        return kOriginalLook;
    return {SizeOr(minBlockWidth, kDefaultCustomLook.minBlockWidth),
            SizeOr(minBlockHeight, kDefaultCustomLook.minBlockHeight), mode, drawingMode};
}

std::shared_ptr<CDriveMapColorStorage> SelectDriveMapColors(const CDriveMapSettings& settings) {
    using enum CDriveMapColorStorage::EScheme;
    if (settings.IsCustom())
        settings.colorStorage->UseCustomColors();
    else
        settings.colorStorage->UseScheme(settings.settingsMode == EDriveMapSettingsMode::Modern ? Modern : Original);
    return settings.colorStorage;
}
