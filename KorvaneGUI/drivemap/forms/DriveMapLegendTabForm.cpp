#include "KorvaneGUI/drivemap/forms/DriveMapLegendTabForm.h"

#include <algorithm>

#include "KorvaneGUI/drivemap/model/DriveMap.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/drivemap/DriveMapIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace {

// In the order of the legend's entries.
constexpr std::array<int, kLegendEntries.size()> kButtonIds = {
    IDC_LEGEND_EMPTY,         IDC_LEGEND_NOT_FRAGMENTED_LOW, IDC_LEGEND_NOT_FRAGMENTED,     IDC_LEGEND_FRAGMENTED_LOW,
    IDC_LEGEND_FRAGMENTED,    IDC_LEGEND_PAGE_FILE,          IDC_LEGEND_RESERVED_MFT_SPACE, IDC_LEGEND_BEING_READ,
    IDC_LEGEND_BEING_WRITTEN,
};

}  // namespace

CDriveMapLegendTabForm::CDriveMapLegendTabForm() : CDialog(IDD_MAP_LEGEND_TAB) {}

void CDriveMapLegendTabForm::SetVolumeNavigator(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    navigator_->GetDriveMap().GetSelectionHandler().ClearLegendState();
}

// On a narrow page the group ends at the page's edge, but never cuts through a button.
void CDriveMapLegendTabForm::FitGroup() {
    const CWindowRef group = Item(IDC_LEGEND_GROUP);
    if (!designedGroup_)
        designedGroup_ = group.Bounds();
    int rightmost = Item(ID_DRIVE_MAP_SETTINGS).Bounds().right;
    for (const CLegendButton& button : buttons_)
        rightmost = std::max<int>(rightmost, button.Bounds().right);
    CRect bounds = *designedGroup_;
    const int margin = bounds.left;
    bounds.right = std::clamp<int>(ClientRect().right - margin, rightmost + margin, designedGroup_->right);
    group.Move(bounds);
}

int CDriveMapLegendTabForm::GetNeededHeight() const {
    const CRect group = Item(IDC_LEGEND_GROUP).Bounds();
    // The template leaves the same margin below the group as above it.
    return group.bottom + group.top;
}

void CDriveMapLegendTabForm::SetColorStorage(std::shared_ptr<const CDriveMapColorStorage> colors) {
    colors_ = std::move(colors);
    UpdateColors();
}

void CDriveMapLegendTabForm::UpdateColors() {
    for (size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index].SetColor(colors_->GetColor(kLegendEntries[index].slot));
}

void CDriveMapLegendTabForm::OnInitDialog() {
    for (size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index].Attach(Item(kButtonIds[index]));
    Item(IDC_LEGEND_GROUP).SetFont(DefaultGuiFont());
    OnLanguageChanged();
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

MessageResult CDriveMapLegendTabForm::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    case WM_LBUTTONDOWN:
        ApplyLegendSelection(nullptr);
        return 0;
    case WM_SIZE:
        FitGroup();
        return 0;
    case WM_COMMAND:
        if (const CLegendButton* const button = FindButton(LOWORD(message.wParam))) {
            ApplyLegendSelection(button);
            return 0;
        }
        return Forward(message, Parent());
    case WM_NOTIFY:
        return Forward(message, Parent());
    default:
        return kNotHandled;
    }
}

void CDriveMapLegendTabForm::OnLanguageChanged() const {
    for (size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index].SetText(LoadText(kLegendEntries[index].nameId));
    Item(ID_DRIVE_MAP_SETTINGS).SetText(LoadText(IDS_EDIT_MAP_SETTINGS));
}

const CLegendButton* CDriveMapLegendTabForm::FindButton(int id) const {
    const auto found = std::ranges::find(buttons_, id, &CLegendButton::Id);
    return found == buttons_.end() ? nullptr : &*found;
}

// The clicked button has toggled itself already; null stands for a click beside the buttons.
void CDriveMapLegendTabForm::ApplyLegendSelection(const CLegendButton* clicked) {
    const bool releaseOthers = !clicked || clicked->IsPressed();
    EBlockState state = EBlockState::None;
    for (size_t index = 0; index < buttons_.size(); ++index) {
        CLegendButton& button = buttons_[index];
        if (releaseOthers && &button != clicked)
            button.SetPressed(false);
        if (button.IsPressed())
            state = kLegendEntries[index].state;
    }
    if (navigator_)
        navigator_->GetDriveMap().GetSelectionHandler().HighlightLegendState(state);
    LegendChangedSignal(state);
}
