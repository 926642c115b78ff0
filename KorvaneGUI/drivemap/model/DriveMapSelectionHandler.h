#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "KorvaneGUI/drivemap/model/BlockState.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Signal.h"

class IFragmentedFileInfo;

// What the map is to highlight. Written on the window thread; the two file lists are also read by the map's worker.
class CDriveMapSelectionHandler {
public:
    enum class EDisplayMode { None, FileList, SearchResults, SelectedBlock, Legend };
    using Files = std::vector<std::shared_ptr<IFragmentedFileInfo>>;

    explicit CDriveMapSelectionHandler(std::function<void()> updateMap) : updateMap_(std::move(updateMap)) {}

    // Each of these switches the display mode, announces it and has the map computed again.
    void SetDisplayMode(EDisplayMode mode);
    void HighlightFileListFiles(Files files);
    void HighlightSearchResults(Files files);
    void HighlightLegendState(EBlockState state);
    // A new legend starts with no state highlighted, whatever the display mode.
    void ClearLegendState();

    EDisplayMode GetDisplayMode() const { return mode_; }
    EBlockState GetLegendState() const { return legendState_; }
    Files GetFileListFiles() const;
    Files GetSearchResults() const;

    Signal<EDisplayMode> DisplayModeChangedSignal;

private:
    void Replace(Files& list, Files files);

    std::function<void()> updateMap_;
    EDisplayMode mode_ = EDisplayMode::None;
    EBlockState legendState_ = EBlockState::None;

    mutable CCriticalSection listsLock_;
    Files fileListFiles_;
    Files searchResults_;
};
