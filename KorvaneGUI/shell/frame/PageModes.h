#pragma once

#include <optional>

#include "KorvaneGUI/drivemap/model/DriveMapSelectionHandler.h"
#include "KorvaneGUI/shell/drive/buttons/OperationButtonStates.h"

// What the tab view shows.
struct SActivePage {
    enum class EKind { Drive, FileList, SelectedBlocks, SearchParameters, SearchResults, Legend };

    EKind kind = EKind::Drive;
    bool hasCheckedRows = false;
    bool hasHighlightedRows = false;
};

// What the Defragment button acts on and what the drive map highlights, while a page shows.
struct SPageModes {
    std::optional<EDefragButtonMode> button;  // none leaves the button as it is
    CDriveMapSelectionHandler::EDisplayMode map;

    bool operator==(const SPageModes&) const = default;
};

SPageModes GetPageModes(const SActivePage& page);
