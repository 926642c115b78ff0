#include "KorvaneGUI/shell/drive/page/OperationStatusCtrl.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/res/images/ImageIds.h"
#include "KorvaneGUI/shell/controls/DialogUnits.h"
#include "KorvaneGUI/shell/controls/image/ImageFilters.h"
#include "KorvaneGUI/shell/drive/page/BusyAnimation.h"
#include "KorvaneGUI/shell/drive/page/StatusLayout.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

constexpr UINT kFrameMilliseconds = 50;
constexpr COLORREF kAnimationBackground = RGB(255, 255, 255);
constexpr int kDriveIconSide = 48;

// In dialog units.
constexpr CPoint kAnimationCorner{28, 7};
constexpr CSize kButtonSize{50, 13};

FontHandle MakeTextFont() {
    constexpr int kEightPoints = 11;  // pixels at 96 dpi
    return MakeFont({.lfHeight = -ScaleY(kEightPoints), .lfCharSet = DEFAULT_CHARSET, .lfFaceName = L"Tahoma"});
}

}  // namespace

void COperationStatusCtrl::Create(HWND parent) {
    font_ = MakeTextFont();
    animation_.Load(IDB_BUSY);
    CWindow::Create({.name = L"Korvane_OperationStatusControl", .backgroundColor = COLOR_WINDOW},
                    {.parent = parent,
                     .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                     .exStyle = WS_EX_CONTROLPARENT});
    const SDialogUnits units;
    viewFilesButton_ = CreateControl(WC_BUTTONW, {.parent = handle_,
                                                  .style = WS_CHILD | WS_TABSTOP,
                                                  .bounds = {0, 0, units.X(kButtonSize.cx), units.Y(kButtonSize.cy)},
                                                  .id = IDC_VIEW_FILES,
                                                  .text = LoadText(IDS_VIEW_FILES)});
    viewFilesButton_.SetFont(DefaultGuiFont());
    diskIcon_.Create(handle_, {0, 0, ScaleX(kDriveIconSide), ScaleY(kDriveIconSide)});
    SetTimer(kBusyAnimationTimer, kFrameMilliseconds);
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

void COperationStatusCtrl::Initialize(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    if (!navigator_)
        return;
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](auto&&...) { OnCurrentVolumeChanged(); });
    connections_ +=
        navigator_->StatusChangedSignal.Connect(std::bind_front(&COperationStatusCtrl::OnStatusChanged, this));
    connections_ +=
        navigator_->FileListInfoSignal.Connect(std::bind_front(&COperationStatusCtrl::OnFileListInfo, this));
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { Refresh(); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { Refresh(); });
    OnCurrentVolumeChanged();
}

void COperationStatusCtrl::OnCurrentVolumeChanged() {
    summary_ = {};
    if (const auto volume = navigator_->GetCurrentVolume()) {
        summary_.lastStatus = volume->GetLastStatus();
        summary_.current = volume->GetFragmentationStats();
        if (volume->IsAnalyzed())
            summary_.results = summary_.current;
    }
    diskIcon_.ShowDrive(navigator_->GetCurrentLetter());
    Refresh();
}

// Without a navigator no volume is current, and no status concerns it.
void COperationStatusCtrl::OnStatusChanged(wchar_t letter, const std::shared_ptr<IStatus>& status) {
    if (!navigator_ || letter != navigator_->GetCurrentLetter())
        return;
    summary_.Follow(status);
    Refresh();
}

// These come in floods and never change the layout.
void COperationStatusCtrl::OnFileListInfo(wchar_t letter, const FileListInfo& info) {
    if (letter != navigator_->GetCurrentLetter())
        return;
    summary_.current = info;
    UpdateProperties();
    Invalidate();
}

void COperationStatusCtrl::OnLanguageChanged() {
    viewFilesButton_.SetText(LoadText(IDS_VIEW_FILES));
    Refresh();
}

MessageResult COperationStatusCtrl::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
        return Forward(message, Parent());
    case WM_SIZE:
        PlaceButton();
        return 0;
    case WM_TIMER:
        OnTimer(message.wParam);
        return 0;
    case WM_DESTROY:
        connections_.Clear();
        return 0;
    default:
        return CBufferedWindow::OnMessage(message);
    }
}

void COperationStatusCtrl::OnTimer(UINT_PTR timer) {
    const int frames = animation_.Width() > 0 ? animation_.Height() / animation_.Width() : 0;
    if (const int next = FrameAfterTick(frameIndex_, frames, timer, summary_.busy); next != frameIndex_) {
        frameIndex_ = next;
        Invalidate(AnimationRect());
    }
}

void COperationStatusCtrl::UpdateProperties() {
    if (const auto volume = navigator_ ? navigator_->GetCurrentVolume() : nullptr)
        summary_.drive = volume->GetProperties();
}

void COperationStatusCtrl::Refresh() {
    UpdateProperties();
    if (const int height = GetContentHeight(); std::exchange(contentHeight_, height) != height)
        LayoutChangedSignal();
    PlaceButton();
    Invalidate();
}

void COperationStatusCtrl::PlaceButton() const {
    const std::optional<CPoint> corner = FittingLayout().button;
    if (corner)
        viewFilesButton_.MoveTo(*corner);
    viewFilesButton_.Show(corner && viewFilesButton_.Bounds().bottom <= ClientRect().bottom);
}

int COperationStatusCtrl::GetContentHeight() const {
    return LayOut(summary_).height;
}

SStatusLayout COperationStatusCtrl::LayOut(const SOperationSummary& summary) const {
    const CClientDC dc(handle_);
    const CSelection font(dc, font_.Get());
    const bool offersButton = navigator_ && !navigator_->IsLongTaskRunning();
    return LayOutStatus(summary, dc, ClientRect().Width(),
                        offersButton ? std::optional(viewFilesButton_.Bounds().Height()) : std::nullopt);
}

// Where there is no room for both, the current state matters more than the results.
SStatusLayout COperationStatusCtrl::FittingLayout() const {
    SStatusLayout layout = LayOut(summary_);
    if (layout.height <= ClientRect().Height() || !summary_.currentVisible)
        return layout;
    SOperationSummary shorter = summary_;
    shorter.results.reset();
    return LayOut(shorter);
}

CRect COperationStatusCtrl::AnimationRect() const {
    const SDialogUnits units;
    return {CPoint(units.X(kAnimationCorner.x), units.Y(kAnimationCorner.y)),
            CSize(animation_.Width(), animation_.Width())};
}

void COperationStatusCtrl::Paint(CDCRef dc) {
    dc.Fill(ClientRect(), PageColor());
    const CSelection font(dc, font_.Get());
    for (const auto& [text, area, format] : FittingLayout().texts)
        dc.Write(text, area, format, ::GetSysColor(COLOR_WINDOWTEXT));
    if (summary_.busy) {
        const CRect place = AnimationRect();
        const CRect frame{CPoint(0, frameIndex_ * place.Height()), place.Size()};
        animation_.DrawTransparent(dc, place.TopLeft(), frame, kAnimationBackground);
    }
}
