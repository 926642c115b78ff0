#pragma once

#include <memory>
#include <string>

#include "KorvaneGUI/drivemap/model/DriveMapBlockHighlight.h"
#include "KorvaneGUI/drivemap/render/BasicRenderer.h"
#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"
#include "WinKit/ui/controls/ToolTip.h"

// The pane of the main window that shows the current volume's map, frames the block under the mouse, tells how many
// files lie in it, and has them listed on a click.
class CDriveMapForm : public CDialog {
public:
    CDriveMapForm();

    // Once, after the window has been created and before Rebuild.
    void Initialize(std::shared_ptr<CVolumeNavigator> navigator);

    // Both take effect with the next Rebuild.
    void SetColorStorage(std::shared_ptr<CDriveMapColorStorage> colors) { colors_ = std::move(colors); }
    void SetLook(const SDriveMapLook& look) { look_ = look; }
    void Rebuild();

    // Paints the map at once, if its volume has been analysed.
    void Redraw() const;

    // The height of one row of blocks, and never less than a row of the smallest built-in view, so that a stored size
    // that no view offers cannot squeeze the map out of the window.
    int GetMinimumRowHeight() const;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    MessageResult OnNotify(NMHDR& header) override;

    void BuildProviderChain();
    std::shared_ptr<GraphicalDriveMap::IColorStorage> BuildColorChain() const;
    void Layout();
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnMouseMove(CPoint point);
    void ClearHover();
    void OnLeftButtonDown(CPoint point);
    void OnRightButtonDown();
    void OnTooltipText(NMTTDISPINFOW& request);

    CPoint ToMap(CPoint formPoint) const { return map_.ToClient(ToScreen(formPoint)); }
    int BlockAt(CPoint formPoint) const;
    bool IsVolumeAnalyzed() const;
    void RepaintMap() const { map_.Redraw(); }

    std::shared_ptr<CVolumeNavigator> navigator_;
    std::shared_ptr<CDriveMapColorStorage> colors_;
    SDriveMapLook look_;

    GraphicalDriveMap::CBasicRenderer renderer_;
    std::shared_ptr<GraphicalDriveMap::CBlockHighlightDataProviderDecorator> blockHighlight_;
    std::shared_ptr<GraphicalDriveMap::CSelectionModeFilterDataProviderDecorator> selectionFilter_;
    CDriveMapBlockHighlight inspector_;

    CWindowRef map_;
    CToolTip tooltip_;
    std::wstring tooltipText_;
    int hoverBlock_ = kNoBlock;

    CConnections connections_;
};
