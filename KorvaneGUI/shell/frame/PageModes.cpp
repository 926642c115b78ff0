#include "KorvaneGUI/shell/frame/PageModes.h"

namespace {

EDefragButtonMode ListButtonMode(const SActivePage& page) {
    if (page.hasCheckedRows)
        return EDefragButtonMode::CheckedFiles;
    return page.hasHighlightedRows ? EDefragButtonMode::HighlightedFiles : EDefragButtonMode::Nothing;
}

}  // namespace

SPageModes GetPageModes(const SActivePage& page) {
    using EDisplayMode = CDriveMapSelectionHandler::EDisplayMode;
    switch (page.kind) {
    case SActivePage::EKind::FileList:
        return {ListButtonMode(page), EDisplayMode::FileList};
    case SActivePage::EKind::SelectedBlocks:
        return {ListButtonMode(page), EDisplayMode::SelectedBlock};
    case SActivePage::EKind::SearchParameters:
        return {EDefragButtonMode::Drive, EDisplayMode::SearchResults};
    case SActivePage::EKind::SearchResults:
        return {ListButtonMode(page), EDisplayMode::SearchResults};
    case SActivePage::EKind::Legend:
        return {std::nullopt, EDisplayMode::Legend};
    default:
        return {EDefragButtonMode::Drive, EDisplayMode::None};
    }
}
