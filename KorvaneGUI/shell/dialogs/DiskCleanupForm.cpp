#include "KorvaneGUI/shell/dialogs/DiskCleanupForm.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneGUI/shell/dialogs/DiskCleanup.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Text.h"

CDiskCleanupForm::CDiskCleanupForm(SCleanupOptions& options, std::shared_ptr<CVolumeNavigator> navigator)
    : CDialog(IDD_DISK_CLEANUP), options_(options), initialOptions_(options), navigator_(std::move(navigator)) {}

void CDiskCleanupForm::OnInitDialog() {
    const int64_t size = CDiskCleanup::GetTotalElementsSize();
    LOG(1, L"Initializing cleanup drive. Size: %I64d, showPrompt: %d, defaultOption: %d", size, options_.showPrompt,
        options_.emptyWithoutAsking);
    if (!options_.showPrompt && options_.emptyWithoutAsking)
        return EmptyRecycleBin();
    if (!options_.showPrompt || size == 0)
        return Finish(IDNO);

    SetTexts(size);
    CenterWindowOnParent(handle_);
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { OnOperationStarted(); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { Finish(cancelled_ ? IDNO : IDYES); });
}

void CDiskCleanupForm::SetTexts(int64_t size) const {
    SetText(LoadText(IDS_CLEANUP_CAPTION));
    Item(IDYES).SetText(LoadText(IDS_CLEANUP_YES));
    Item(IDNO).SetText(LoadText(IDS_CLEANUP_NO));
    Item(IDCANCEL).SetText(LoadText(IDS_CLEANUP_CANCEL));
    Item(IDC_CLEANUP_DO_NOT_SHOW).SetText(LoadText(IDS_CLEANUP_DO_NOT_SHOW));
    const std::wstring gain = ExpandInserts(LoadText(IDS_CLEANUP_GAIN), {CDiskCleanup::FormatSize(size)});
    Item(IDC_CLEANUP_MESSAGE).SetText(LoadText(IDS_CLEANUP_QUESTION) + L'\n' + gain);
}

bool CDiskCleanupForm::OnCommand(int id, int /*code*/) {
    switch (id) {
    case IDC_CLEANUP_DO_NOT_SHOW:
        options_.showPrompt = !Item(id).IsChecked();
        return true;
    case IDYES:
        RememberAnswer(true);
        EmptyRecycleBin();
        return true;
    case IDNO:
        RememberAnswer(false);
        Finish(IDNO);
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

void CDiskCleanupForm::RememberAnswer(bool empty) {
    if (!options_.showPrompt)
        options_.emptyWithoutAsking = empty;
}

void CDiskCleanupForm::EmptyRecycleBin() {
    Item(IDCANCEL).Show(false);
    ShowWorking();
    CDiskCleanup::EmptyRecycleBin();
    Finish(cancelled_ ? IDNO : IDYES);
}

void CDiskCleanupForm::OnCancel() {
    if (running_) {
        Item(IDCANCEL).Enable(false);
        cancelled_ = true;
        navigator_->GetScheduler().Abort();
    } else {
        options_ = initialOptions_;
        Finish(IDCANCEL);
    }
}

void CDiskCleanupForm::OnOperationStarted() {
    running_ = true;
    ShowWorking();
}

void CDiskCleanupForm::ShowWorking() const {
    for (const int answer : {IDYES, IDNO, IDC_CLEANUP_DO_NOT_SHOW})
        Item(answer).Show(false);
    Item(IDC_CLEANUP_MESSAGE).SetText(LoadText(IDS_CLEANUP_IN_PROGRESS));
    Redraw();
}

void CDiskCleanupForm::Finish(int result) {
    connections_.Clear();
    End(result);
}
