#include "KorvaneGUI/filelists/search/FileSearchForm.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "KorvaneGUI/filelists/search/FileSearcher.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/search/SearchIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/operations/TaskBinders.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Error.h"

namespace {

constexpr int kMostDigits = 10;

constexpr struct {
    int control;
    UINT text;
} kCaptions[] = {
    {IDC_SEARCH_PARAMETERS, IDS_SEARCH_PARAMETERS},
    {IDC_LARGER_THAN_ON, IDS_SEARCH_LARGER_THAN},
    {IDC_SMALLER_THAN_ON, IDS_SEARCH_SMALLER_THAN},
    {IDC_NAME_ON, IDS_SEARCH_NAME_CONTAINS},
    {IDC_INCLUDE_WHOLE_FILES, IDS_SEARCH_INCLUDE_WHOLE_FILES},
    {IDC_START_SEARCH, IDS_SEARCH_START},
};

}  // namespace

CFileSearchForm::CFileSearchForm() : CDialog(IDD_SEARCH_CRITERIA) {}

void CFileSearchForm::OnInitDialog() {
    Item(IDC_NAME_MASK).Send(EM_LIMITTEXT, MAX_PATH);
    for (const int edit : {IDC_LARGER_THAN, IDC_SMALLER_THAN})
        Item(edit).Send(EM_LIMITTEXT, kMostDigits);
    // The spins only report steps; the range makes the upper arrow the one that adds.
    for (const int spin : {IDC_LARGER_THAN_SPIN, IDC_SMALLER_THAN_SPIN})
        Item(spin).Send(UDM_SETRANGE32, -1, 1);
    UpdateControls();
    OnLanguageChanged();
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
}

void CFileSearchForm::Initialize(std::shared_ptr<CFileSearcher> searcher, std::shared_ptr<CVolumeNavigator> navigator) {
    searcher_ = std::move(searcher);
    navigator_ = std::move(navigator);
    if (!navigator_)
        return;
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { UpdateControls(); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { OnLongTaskFinished(); });
    connections_ += navigator_->CurrentVolumeChangedSignal.Connect([this](auto&&...) { UpdateControls(); });
    connections_ += navigator_->SelectedVolumesChangedSignal.Connect([this](const auto& volumes) {
        singleVolume_ = volumes.size() <= 1;
        UpdateControls();
    });
}

void CFileSearchForm::OnEnterKey() {
    if (IsVisible() && ::IsChild(handle_, ::GetFocus()) && Item(IDC_START_SEARCH).IsEnabled())
        OnSearchButton();
}

MessageResult CFileSearchForm::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        // A disabled edit asks as a static does, and should go on looking disabled.
        if (CWindowRef(ControlOf(message)).ClassName() == WC_EDITW)
            return kNotHandled;
        ::SetBkColor(reinterpret_cast<HDC>(message.wParam), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    case WM_DESTROY:
        connections_.Clear();
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

bool CFileSearchForm::OnCommand(int id, int code) {
    if (code == EN_CHANGE)
        OnTextChanged(id);
    else if (code == BN_CLICKED && id == IDC_START_SEARCH)
        OnSearchButton();
    else if (code == BN_CLICKED)
        OnFilterClicked(id);
    return true;
}

MessageResult CFileSearchForm::OnNotify(NMHDR& header) {
    if (header.code != UDN_DELTAPOS)
        return kNotHandled;
    int64_t& megabytes = header.idFrom == IDC_LARGER_THAN_SPIN ? criteria_.largerThan : criteria_.smallerThan;
    const int step = NotificationAs<NMUPDOWN>(header).iDelta;
    megabytes = std::clamp<int64_t>(megabytes + step, 0, SSearchParameters::kLargestValue);
    UpdateControls();
    return 0;
}

void CFileSearchForm::OnFilterClicked(int id) {
    const bool ticked = Item(id).IsChecked();
    if (id == IDC_LARGER_THAN_ON)
        criteria_.largerThanOn = ticked;
    else if (id == IDC_SMALLER_THAN_ON)
        criteria_.smallerThanOn = ticked;
    else if (id == IDC_NAME_ON)
        criteria_.nameOn = ticked;
    else if (id == IDC_INCLUDE_WHOLE_FILES)
        criteria_.fragmentsOn = !ticked;
    UpdateControls();
}

void CFileSearchForm::OnTextChanged(int id) {
    if (id == IDC_LARGER_THAN)
        criteria_.largerThan = ReadMegabytes(id);
    else if (id == IDC_SMALLER_THAN)
        criteria_.smallerThan = ReadMegabytes(id);
    else if (id == IDC_NAME_MASK)
        criteria_.nameMask = Item(id).Text();
}

void CFileSearchForm::OnSearchButton() {
    if (!AcceptCriteria())
        return;
    SearchSummarySignal(BuildSummary(criteria_));
    if (!searcher_ || !navigator_)
        return;
    const auto volume = navigator_->GetCurrentVolume();
    if (!volume)
        return;
    if (volume->IsAnalyzed())
        return searcher_->Search(criteria_);
    searchPending_ = true;
    try {
        navigator_->ExecuteLongTask(MakeAnalyzeVolumeTask(volume));
    } catch (const CAtlException& exception) {
        ReportFailure(handle_, "CFileSearchForm::OnSearchButton", IDS_EXCEPTION, exception.Result());
    }
}

void CFileSearchForm::OnLongTaskFinished() {
    UpdateControls();
    const auto volume = navigator_->GetCurrentVolume();
    if (std::exchange(searchPending_, false) && volume && volume->IsAnalyzed())
        OnSearchButton();
}

void CFileSearchForm::OnLanguageChanged() {
    for (const auto& caption : kCaptions)
        Item(caption.control).SetText(LoadText(caption.text));
    if (criteria_.HasSizeOrNameFilter())
        SearchSummarySignal(BuildSummary(criteria_));
}

bool CFileSearchForm::AcceptCriteria() const {
    try {
        criteria_.Validate();
        return true;
    } catch (const SSearchParameters::CException& refusal) {
        ShowMessage(handle_, refusal.textId, IDS_INVALID_PARAMETERS);
        return false;
    }
}

int64_t CFileSearchForm::ReadMegabytes(int editId) const {
    return GetWindowTextAsInt(Item(editId), LoadText(IDS_VALUE_TOO_LARGE), LoadText(IDS_INVALID_VALUE));
}

// Writing the same text again would throw the caret back to the start while the user types.
void CFileSearchForm::ShowMegabytes(int editId, int64_t megabytes) const {
    if (const std::wstring text = Format(L"%I64d", megabytes); text != Item(editId).Text())
        Item(editId).SetText(text);
}

void CFileSearchForm::UpdateControls() const {
    const auto showFilter = [this](bool on, int box, std::initializer_list<int> inputs) {
        Item(box).SetChecked(on);
        for (const int input : inputs)
            Item(input).Enable(on);
    };
    showFilter(criteria_.largerThanOn, IDC_LARGER_THAN_ON, {IDC_LARGER_THAN, IDC_LARGER_THAN_SPIN});
    showFilter(criteria_.smallerThanOn, IDC_SMALLER_THAN_ON, {IDC_SMALLER_THAN, IDC_SMALLER_THAN_SPIN});
    showFilter(criteria_.nameOn, IDC_NAME_ON, {IDC_NAME_MASK});
    Item(IDC_INCLUDE_WHOLE_FILES).SetChecked(!criteria_.fragmentsOn);

    const bool busy = navigator_ && navigator_->IsLongTaskRunning();
    Item(IDC_START_SEARCH).Enable(!busy && singleVolume_ && criteria_.HasSizeOrNameFilter());

    ShowMegabytes(IDC_LARGER_THAN, criteria_.largerThan);
    ShowMegabytes(IDC_SMALLER_THAN, criteria_.smallerThan);
}
