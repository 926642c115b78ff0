#pragma once

#include "KorvaneGUI/shell/controls/LimitedSplitterWindow.h"
#include "KorvaneGUI/shell/controls/RecallWindowPos.h"
#include "KorvaneGUI/shell/frame/FrameStatusBar.h"

// Where the frame opens until the user has moved it. The thickness is that of a sizing border.
CRect GetDefaultFrameBounds(CSize screen, CSize borderThickness, double scale);

// The frame's size and place, and the three panes above its status bar: drive list, drive map and tab view.
class CFrameLayout {
public:
    void Create(CWindowRef frame);

    HWND DriveListParent() const { return topSplitter_; }
    HWND LowerPanesParent() const { return bottomSplitter_; }
    void SetPanes(CWindowRef driveList, CWindowRef driveMap, CWindowRef tabView);
    void SetDriveListNeededHeight(int height);
    // The map's pane keeps room for one row of blocks.
    void SetDriveMapRowHeight(int height);
    // The tab view's pane keeps room for its tallest page; a frame too low for it grows.
    void SetTabViewNeededHeight(int height);

    CFrameStatusBar& StatusBar() { return statusBar_; }

    // The placement and the splitters' positions. Restoring a stored placement shows the frame.
    void RestoreWindowState();
    void SaveWindowState() const;

    void OnSize();
    CSize MinimumFrameSize() const;

private:
    void LayOut() const;
    void UpdateLowerMinimum();
    void GrowToMinimum() const;

    CWindowRef frame_;
    CRecallWindowPosImpl placement_;
    CLimitedSplitterWindowT topSplitter_;
    CLimitedSplitterWindowT bottomSplitter_;
    CFrameStatusBar statusBar_;
};
