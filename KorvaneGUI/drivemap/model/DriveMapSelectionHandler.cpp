#include "KorvaneGUI/drivemap/model/DriveMapSelectionHandler.h"

void CDriveMapSelectionHandler::SetDisplayMode(EDisplayMode mode) {
    mode_ = mode;
    DisplayModeChangedSignal(mode);
    updateMap_();
}

void CDriveMapSelectionHandler::HighlightFileListFiles(Files files) {
    Replace(fileListFiles_, std::move(files));
    SetDisplayMode(EDisplayMode::FileList);
}

void CDriveMapSelectionHandler::HighlightSearchResults(Files files) {
    Replace(searchResults_, std::move(files));
    SetDisplayMode(EDisplayMode::SearchResults);
}

void CDriveMapSelectionHandler::HighlightLegendState(EBlockState state) {
    legendState_ = state;
    SetDisplayMode(EDisplayMode::Legend);
}

void CDriveMapSelectionHandler::ClearLegendState() {
    legendState_ = EBlockState::None;
    updateMap_();
}

CDriveMapSelectionHandler::Files CDriveMapSelectionHandler::GetFileListFiles() const {
    const std::lock_guard lock{listsLock_};
    return fileListFiles_;
}

CDriveMapSelectionHandler::Files CDriveMapSelectionHandler::GetSearchResults() const {
    const std::lock_guard lock{listsLock_};
    return searchResults_;
}

void CDriveMapSelectionHandler::Replace(Files& list, Files files) {
    const std::lock_guard lock{listsLock_};
    list.swap(files);
}
