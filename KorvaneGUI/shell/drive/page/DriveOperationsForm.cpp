#include "KorvaneGUI/shell/drive/page/DriveOperationsForm.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/drive/page/DrivePageLayout.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

constexpr int kGroups[] = {IDC_STATUS_GROUP, IDC_PROPERTIES_GROUP};

void PrintChild(HDC dc, CWindowRef child) {
    const int saved = ::SaveDC(dc);
    ::OffsetViewportOrgEx(dc, child.Bounds().left, child.Bounds().top, nullptr);
    child.Send(WM_PRINTCLIENT, dc, PRF_ERASEBKGND | PRF_CLIENT);
    ::RestoreDC(dc, saved);
}

}  // namespace

CDriveOperationsForm::CDriveOperationsForm() : CDialog(IDD_DRIVE_OPERATIONS) {}

void CDriveOperationsForm::OnInitDialog() {
    statusCtrl_.Create(handle_);
    usageForm_.Create(handle_);
    for (const int group : kGroups)
        ::SetWindowPos(Item(group), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateCaptions();
    connections_ += statusCtrl_.LayoutChangedSignal.Connect([this] { LayOut(); });
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { UpdateCaptions(); });
}

void CDriveOperationsForm::SetVolumeNavigator(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    if (navigator_) {
        connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](auto&&...) { ShowProperties(); });
        connections_ += navigator_->PropertiesChangedSignal.Connect([this](wchar_t letter, const auto&) {
            if (letter == navigator_->GetCurrentLetter())
                ShowProperties();
        });
    }
    ShowProperties();
    statusCtrl_.Initialize(navigator_);
}

void CDriveOperationsForm::ShowOperationStatus(wchar_t letter, const std::shared_ptr<IStatus>& status) {
    statusCtrl_.OnStatusChanged(letter, status);
}

MessageResult CDriveOperationsForm::OnMessage(const SMessage& message) {
    const auto dc = reinterpret_cast<HDC>(message.wParam);
    switch (message.id) {
    case WM_SIZE:
        LayOut();
        return 0;
    case WM_ERASEBKGND:
        PaintBackground(dc);
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    case WM_COMMAND:
        return Forward(message, Parent());
    case WM_DESTROY:
        connections_.Clear();
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

// A group box leaves its inside to the parent, which would flicker if it were erased apart from the box's frame.
void CDriveOperationsForm::PaintBackground(HDC target) {
    // A themed group box asks for its parent's background in turn.
    if (std::exchange(painting_, true))
        return CDCRef(target).Fill(ClientRect(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    const int saved = ::SaveDC(target);
    for (const CRect& covered : {statusCtrl_.Bounds(), usageForm_.Bounds()})
        ::ExcludeClipRect(target, covered.left, covered.top, covered.right, covered.bottom);
    {
        const CBufferedDC dc(target, ClientRect());
        dc.Fill(ClientRect(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        for (const int group : kGroups)
            PrintChild(dc, Item(group));
    }
    ::RestoreDC(target, saved);
    painting_ = false;
}

void CDriveOperationsForm::LayOut() {
    const auto layOut = [this] {
        const int top = Item(IDC_STATUS_GROUP).Bounds().top;
        return LayOutDrivePage(ClientRect().Size(), top, statusCtrl_.GetContentHeight(), SDialogUnits());
    };
    // The height of the status text depends on the width that it gets.
    statusCtrl_.Move(layOut().status);
    const SDrivePageLayout layout = layOut();
    statusCtrl_.Move(layout.status);
    usageForm_.Move(layout.chart);
    Item(IDC_STATUS_GROUP).Move(layout.statusGroup);
    Item(IDC_PROPERTIES_GROUP).Move(layout.propertiesGroup);
    Invalidate();
    if (const int needed = GetNeededHeight(); std::exchange(neededHeight_, needed) != needed)
        NeededHeightSignal(needed);
}

int CDriveOperationsForm::GetNeededHeight() const {
    return GetDrivePageNeededHeight(Item(IDC_STATUS_GROUP).Bounds().top, statusCtrl_.GetContentHeight(),
                                    usageForm_.GetLegendHeight(), SDialogUnits());
}

void CDriveOperationsForm::UpdateCaptions() const {
    Item(IDC_STATUS_GROUP).SetText(LoadText(IDS_GROUP_STATUS));
    Item(IDC_PROPERTIES_GROUP).SetText(LoadText(IDS_GROUP_PROPERTIES));
}

void CDriveOperationsForm::ShowProperties() {
    const auto volume = navigator_ ? navigator_->GetCurrentVolume() : nullptr;
    const SVolumeProperties properties = volume ? volume->GetProperties() : SVolumeProperties();
    usageForm_.SetDiskSpace(properties.size, properties.freeBytes);
}
