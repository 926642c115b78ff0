#include "KorvaneGUI/drivemap/forms/DriveMapLegendDlg.h"

#include <algorithm>

#include "KorvaneGUI/drivemap/settings/LegendEntries.h"
#include "KorvaneGUI/res/drivemap/DriveMapIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/DeviceContext.h"

namespace {

// In pixels at 96 dpi.
constexpr int kMargin = 16;
constexpr int kSwatchSize = 16;
constexpr int kRowHeight = 32;
constexpr int kTextLeft = 40;

}  // namespace

CDriveMapLegendDlg::CDriveMapLegendDlg(std::shared_ptr<const CDriveMapColorStorage> colors)
    : CDialog(IDD_MAP_LEGEND),
      colors_(std::move(colors)),
      keyboardFilter_(CMessageLoop::Instance().AddFilter(
          [this](MSG& message) { return Exists() && ::IsDialogMessageW(*this, &message); })) {
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

CDriveMapLegendDlg::~CDriveMapLegendDlg() {
    CMessageLoop::Instance().Remove(keyboardFilter_);
}

void CDriveMapLegendDlg::OnInitDialog() {
    Item(IDOK).SetFont(DefaultGuiFont());
    OnLanguageChanged();
    MakeRoomForRows();
    CenterWindowOnParent(*this);
}

MessageResult CDriveMapLegendDlg::OnMessage(const SMessage& message) {
    if (message.id != WM_PAINT)
        return kNotHandled;
    OnPaint();
    return 0;
}

bool CDriveMapLegendDlg::OnCommand(int id, int /*code*/) {
    if (id != IDOK && id != IDCANCEL)
        return false;
    End(id);
    return true;
}

void CDriveMapLegendDlg::OnLanguageChanged() const {
    if (!Exists())
        return;
    SetText(LoadText(IDS_LEGEND_CAPTION));
    Item(IDOK).SetText(LoadText(IDS_CLOSE));
    Redraw();
}

// The rows grow with the screen's resolution, but the dialog with its font, which may not keep up.
void CDriveMapLegendDlg::MakeRoomForRows() const {
    const CWindowRef close = Item(IDOK);
    const int rows = std::ranges::count(kLegendEntries, false, &SLegendEntry::IsLowOccupancy);
    const int shortfall = std::max<int>(ScaleY(kMargin + rows * kRowHeight) - close.Bounds().top, 0);
    close.Move(close.Bounds().Offset(0, shortfall));
    Resize(CSize(Bounds().Width(), Bounds().Height() + shortfall));
}

void CDriveMapLegendDlg::OnPaint() const {
    const CPaintDC dc{*this};
    const CSelection font{dc, DefaultGuiFont()};
    const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
    int top = kMargin;
    for (const SLegendEntry& color : kLegendEntries) {
        if (color.IsLowOccupancy())
            continue;
        const CRect swatch{ScaleX(kMargin), ScaleY(top), ScaleX(kMargin + kSwatchSize), ScaleY(top + kSwatchSize)};
        dc.Fill(swatch, colors_->GetColor(color.slot));
        dc.Frame(swatch, ink);
        // Level with its swatch: a name that hangs below it reads as the caption of the next one.
        const CRect text{ScaleX(kTextLeft), swatch.top, ClientRect().right - ScaleX(kMargin), swatch.bottom};
        dc.Write(LoadText(color.nameId), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP, ink);
        top += kRowHeight;
    }
}
