#include "KorvaneGUI/shell/drive/TabViewForm.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/res/images/ImageIds.h"
#include "KorvaneGUI/shell/controls/image/Image.h"
#include "KorvaneGUI/shell/controls/image/ShellIcons.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

namespace {

constexpr int kImageSide = 16;
constexpr int kTabCtrlOffset = 3;
constexpr int kTabCtrlShortfall = 4;
constexpr int kPageDrop = 5;

// The images are added in the order of the tabs.
int ImageOf(CTabViewForm::ETab tab) {
    return static_cast<int>(tab);
}

void AddBitmap(HIMAGELIST images, int bitmapId) {
    constexpr COLORREF kMagenta = RGB(255, 0, 255);
    ATLX::CImage image;
    image.Load(bitmapId);
    ::ImageList_AddMasked(images, image.Bitmap(), kMagenta);
}

}  // namespace

CTabViewForm::CTabViewForm() : CDialog(IDD_TAB_VIEW) {}

void CTabViewForm::OnInitDialog() {
    tabCtrl_.Create(handle_);
    buttonsForm_.Create(handle_);
    CreateImages();
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { UpdateCaptions(); });
}

void CTabViewForm::CreateImages() {
    images_.Reset(::ImageList_Create(kImageSide, kImageSide, ILC_COLOR32 | ILC_MASK, 0, 1));
    const IconHandle folder = GetSmallFolderIcon();
    ImageList_AddIcon(images_.Get(), folder.Get());
    ImageList_AddIcon(images_.Get(), folder.Get());
    AddBitmap(images_.Get(), IDB_SEARCH_TAB);
    AddBitmap(images_.Get(), IDB_DRIVE_MAP_TAB);
    ImageList_AddIcon(images_.Get(), folder.Get());
    tabCtrl_.Send(TCM_SETIMAGELIST, 0, images_.Get());
}

void CTabViewForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
    if (!navigator_)
        return;
    buttonsForm_.SetVolumeNavigator(navigator_);
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](auto&&...) { OnCurrentVolumeChanged(); });
    connections_ += navigator_->SelectedBlockFilesSignal.Connect([this](const auto&) { ShowHighlightedPage(); });
    connections_ += navigator_->SelectedBlockClearedSignal.Connect([this] { RemoveHighlightedPage(); });
    // The tab goes once the block inspector has answered by clearing the selection.
    connections_ +=
        tabCtrl_.CloseRequestedSignal.Connect([this](int) { navigator_->SelectedBlocksPageClosedSignal(); });
    OnCurrentVolumeChanged();
}

void CTabViewForm::AddPage(ETab tab, CWindowRef page) {
    pages_[tab] = page;
    tabCtrl_.InsertTab(IndexOf(tab), ImageOf(tab), tab == ETab::Highlighted ? EClosable::Yes : EClosable::No);
    tabCtrl_.SetTabText(IndexOf(tab), CaptionOf(tab));
    ::SetWindowPos(page, tabCtrl_, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    if (!currentPage_)
        ShowTab(tab);
}

void CTabViewForm::SetHighlightedPage(CWindowRef page) {
    highlightedPage_ = page;
    page.Show(false);
}

MessageResult CTabViewForm::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_SIZE:
        OnSize(message.Size());
        return 0;
    case WM_COMMAND:
        if (LOWORD(message.wParam) != IDC_VIEW_FILES)
            return Forward(message, Parent());
        OnViewFiles();
        return 0;
    case WM_NOTIFY:
        if (const auto& header = message.Data<NMHDR>(); header.hwndFrom != tabCtrl_ || header.code != TCN_SELCHANGE)
            return Forward(message, Parent());
        ShowCurrentPage();
        return 0;
    case WM_DESTROY:
        connections_.Clear();
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

void CTabViewForm::OnSize(CSize size) {
    const int barTop = size.cy - buttonsForm_.Bounds().Height();
    buttonsForm_.Move({0, barTop, size.cx, size.cy});
    tabCtrl_.Move({CPoint(ScaleX(kTabCtrlOffset), ScaleY(kTabCtrlOffset)),
                   CSize(size.cx - ScaleX(kTabCtrlShortfall), barTop - ScaleY(kTabCtrlShortfall))});
    PlaceCurrentPage();
    Redraw(RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int CTabViewForm::GetNeededHeight(int pageHeight) const {
    // Measured on a rectangle of some size, since the control's own may still be empty.
    CRect display{0, 0, SHRT_MAX, SHRT_MAX};
    tabCtrl_.Send(TCM_ADJUSTRECT, FALSE, &display);
    return ScaleY(kTabCtrlShortfall) + display.top + ScaleY(kPageDrop) + pageHeight + buttonsForm_.Bounds().Height();
}

// The page reaches over the tab control's inner margins, up to its border.
CRect CTabViewForm::PageRect() const {
    const CRect client = tabCtrl_.ClientRect();
    CRect display = client;
    tabCtrl_.Send(TCM_ADJUSTRECT, FALSE, &display);
    const int left = std::max(display.left, tabCtrl_.Bounds().left + 1);
    return {left, display.top + ScaleY(kPageDrop), client.right, client.bottom};
}

// The Tab key goes from the tabs to the page, so the page lies behind the tab control and shows through a hole in it.
void CTabViewForm::PlaceCurrentPage() const {
    const CRect page = PageRect();
    currentPage_.Move(page);
    tabCtrl_.CutOut(page.Offset(-tabCtrl_.Bounds().left, -tabCtrl_.Bounds().top));
}

void CTabViewForm::OnViewFiles() {
    ShowTab(ETab::FileList);
    if (navigator_)
        navigator_->SelectCurrentVolumeSignal();
}

void CTabViewForm::OnCurrentVolumeChanged() {
    if (const wchar_t letter = navigator_->GetCurrentLetter())
        ::ImageList_ReplaceIcon(images_.Get(), ImageOf(ETab::Drive), GetSmallDriveIcon(letter).Get());
    UpdateCaptions();
}

std::wstring CTabViewForm::CaptionOf(ETab tab) const {
    switch (tab) {
    case ETab::Drive: {
        const wchar_t letter = navigator_ ? navigator_->GetCurrentLetter() : 0;
        return letter ? Format(L"%s %c:", LoadText(IDS_TAB_DRIVE), letter) : LoadText(IDS_TAB_DRIVE);
    }
    case ETab::FileList:
        return LoadText(IDS_TAB_FILE_LIST);
    case ETab::Search:
        return LoadText(IDS_TAB_SEARCH);
    case ETab::DriveMap:
        return L"Drive map";
    default:
        return LoadText(IDS_TAB_HIGHLIGHTED);
    }
}

void CTabViewForm::UpdateCaptions() const {
    for (const auto& [tab, page] : pages_)
        tabCtrl_.SetTabText(IndexOf(tab), CaptionOf(tab));
}

int CTabViewForm::IndexOf(ETab tab) const {
    return static_cast<int>(std::distance(pages_.begin(), pages_.find(tab)));
}

void CTabViewForm::ShowTab(ETab tab) {
    tabCtrl_.Select(pages_.contains(tab) ? IndexOf(tab) : 0);
    ShowCurrentPage();
}

void CTabViewForm::ShowCurrentPage() {
    const CWindowRef previous = std::exchange(currentPage_, std::next(pages_.begin(), tabCtrl_.Selection())->second);
    PlaceCurrentPage();
    currentPage_.Show();
    if (previous && previous != currentPage_) {
        if (::IsChild(previous, ::GetFocus()))
            tabCtrl_.Focus();
        previous.Show(false);
    }
    PageChangedSignal();
}

void CTabViewForm::ShowHighlightedPage() {
    if (!highlightedPage_ || pages_.contains(ETab::Highlighted))
        return;
    AddPage(ETab::Highlighted, highlightedPage_);
    ShowTab(ETab::Highlighted);
}

void CTabViewForm::RemoveHighlightedPage() {
    if (!pages_.contains(ETab::Highlighted))
        return;
    tabCtrl_.RemoveTab(IndexOf(ETab::Highlighted));
    pages_.erase(ETab::Highlighted);
    ShowTab(ETab::FileList);
}
