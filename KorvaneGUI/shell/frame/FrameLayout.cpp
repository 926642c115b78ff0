#include "KorvaneGUI/shell/frame/FrameLayout.h"

#include <algorithm>

#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/ui/Gdi.h"

namespace {

// All lengths are for 96 dpi.
constexpr int kSmallScreenWidth = 1024;
constexpr CSize kSmallScreenInterior{730, 540};
constexpr CSize kDefaultSize{790, 680};
constexpr int kMinimumWidth = 450;

constexpr int kDriveListMinimum = 64;
constexpr int kDriveListFirstLimit = 82;
constexpr int kDriveMapMargin = 6;
constexpr int kDriveMapLimit = 78;
constexpr int kTabViewMinimum = 92;
constexpr int kProportionalBelowHeight = 450;

struct SStoredSplitter {
    const wchar_t* name;
    int initialProportion;
};

constexpr SStoredSplitter kTopSplitter{L"MainWindowTopSplitterProportionalPos", 1950};
constexpr SStoredSplitter kBottomSplitter{L"MainWindowBottomSplitterProportionalPos", 2050};

int StoredProportion(const SStoredSplitter& splitter) {
    int proportion = splitter.initialProportion;
    PersistentSettings::ReadInt(splitter.name, proportion);
    const bool usable = proportion >= 0 && proportion <= CSplitterWindow::kProportionScale;
    return usable ? proportion : splitter.initialProportion;
}

CSize SystemSize(int widthMetric, int heightMetric) {
    return {::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric)};
}

}  // namespace

CRect GetDefaultFrameBounds(CSize screen, CSize borderThickness, double scale) {
    const auto scaled = [&](LONG length) { return static_cast<LONG>(length * scale); };
    const CSize size = screen.cx > scaled(kSmallScreenWidth)
                           ? CSize(scaled(kDefaultSize.cx), scaled(kDefaultSize.cy))
                           : CSize(scaled(kSmallScreenInterior.cx) + 2 * borderThickness.cx,
                                   scaled(kSmallScreenInterior.cy) + 2 * borderThickness.cy);
    return CRect(CPoint(), screen).Centered(CSize(std::min(size.cx, screen.cx), std::min(size.cy, screen.cy)));
}

void CFrameLayout::Create(CWindowRef frame) {
    frame_ = frame;
    frame_.Move(GetDefaultFrameBounds(SystemSize(SM_CXSCREEN, SM_CYSCREEN), SystemSize(SM_CXFRAME, SM_CYFRAME),
                                      ScreenScaleX()));
    topSplitter_.Create(frame_);
    bottomSplitter_.Create(topSplitter_);
    statusBar_.Create(frame_);

    topSplitter_.SetFirstPaneMinimum(ScaleY(kDriveListMinimum));
    topSplitter_.SetFirstPaneLimit(ScaleY(kDriveListFirstLimit));
    bottomSplitter_.SetFirstPaneLimit(ScaleY(kDriveMapLimit));
    bottomSplitter_.ShrinkSecondPaneFirst();
    bottomSplitter_.SetSecondPaneMinimum(ScaleY(kTabViewMinimum));
    SetDriveMapRowHeight(0);
}

void CFrameLayout::SetPanes(CWindowRef driveList, CWindowRef driveMap, CWindowRef tabView) {
    topSplitter_.SetPanes(driveList, bottomSplitter_);
    bottomSplitter_.SetPanes(driveMap, tabView);
    // Tab goes from the top of the frame to its foot, and so starts at the drive list.
    ::SetWindowPos(driveList, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CFrameLayout::SetDriveListNeededHeight(int height) {
    topSplitter_.SetFirstPaneLimit(height);
    topSplitter_.KeepInLimits();
}

void CFrameLayout::SetDriveMapRowHeight(int height) {
    bottomSplitter_.SetFirstPaneMinimum(height + ScaleY(kDriveMapMargin));
    UpdateLowerMinimum();
    bottomSplitter_.Refit();
}

// The fixed minimum is for a page of the shortest texts; a larger font or screen scale can ask for more.
void CFrameLayout::SetTabViewNeededHeight(int height) {
    const int minimum = std::max(ScaleY(kTabViewMinimum), height);
    bottomSplitter_.SetSecondPaneMinimum(minimum);
    UpdateLowerMinimum();
    GrowToMinimum();
    bottomSplitter_.Refit();
}

// The drive list gives up its empty rows before the map loses any of the room that it would grow to.
void CFrameLayout::UpdateLowerMinimum() {
    topSplitter_.SetSecondPaneMinimum(bottomSplitter_.MinimumHeight());
    topSplitter_.SetSecondPaneRoom(bottomSplitter_.RoomHeight());
    topSplitter_.KeepInLimits();
}

void CFrameLayout::GrowToMinimum() const {
    if (!frame_.Exists() || ::IsIconic(frame_) || ::IsZoomed(frame_))
        return;
    const CRect bounds = frame_.ScreenRect();
    const CSize minimum = MinimumFrameSize();
    if (bounds.Height() < minimum.cy)
        ::SetWindowPos(frame_, nullptr, 0, 0, bounds.Width(), minimum.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFrameLayout::RestoreWindowState() {
    placement_.Restore(frame_);
    LOG_AS("CMainFrame::PrepareLayout", 1, L"Updating layout.");
    LayOut();
    topSplitter_.SetProportion(StoredProportion(kTopSplitter));
    bottomSplitter_.SetProportion(StoredProportion(kBottomSplitter));
    topSplitter_.KeepInLimits();
    topSplitter_.ShareGrowth(ScaleY(kProportionalBelowHeight));
    GrowToMinimum();
}

void CFrameLayout::SaveWindowState() const {
    placement_.Save(frame_);
    PersistentSettings::WriteInt(kTopSplitter.name, topSplitter_.Proportion());
    PersistentSettings::WriteInt(kBottomSplitter.name, bottomSplitter_.Proportion());
}

void CFrameLayout::OnSize() {
    if (::IsIconic(frame_) || !statusBar_.Exists())
        return;
    placement_.OnSize(frame_);
    LayOut();
}

void CFrameLayout::LayOut() const {
    topSplitter_.Move(statusBar_.Dock());
}

CSize CFrameLayout::MinimumFrameSize() const {
    // A minimised frame has no client area from which to tell the size of the rest.
    const int surroundings = ::IsIconic(frame_) ? 0 : frame_.ScreenRect().Height() - frame_.ClientRect().Height();
    return {ScaleX(kMinimumWidth), surroundings + topSplitter_.MinimumHeight() + statusBar_.ScreenRect().Height()};
}
