#include "KorvaneGUI/shell/dialogs/ProgressDlg.h"

#include <cstdint>
#include <utility>

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/forms/FormIds.h"
#include "KorvaneGUI/shell/operations/TaskBinders.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/status/Status.h"

CProgressDlg::CProgressDlg() : CDialog(IDD_PROGRESS) {}

CProgressDlg::~CProgressDlg() {
    Close();
}

void CProgressDlg::Initialize(HWND owner, std::shared_ptr<CVolumeNavigator> navigator) {
    owner_ = owner;
    navigator_ = std::move(navigator);
}

void CProgressDlg::DefragFiles(EScope scope, std::vector<std::wstring> paths) {
    LongTask task =
        MakeDefragFilesTask(navigator_->GetCurrentVolume(), std::move(paths),
                            scope == EScope::FilesOnly ? 0 : INT32_MAX, CDefragmentation::EWow64Redirection::Disable);
    Close();
    navigator_->ExecuteLongTask(std::move(task));
    // What the task reports waits for the message loop, so the window misses none of it.
    try {
        Create(owner_);
    } catch (const CAtlException& error) {
        // The window only shows the run, which goes on without it.
        LOG(1, L"The progress window could not be created (hr=0x%08x).", error.Result());
        return;
    }
    Show();
}

void CProgressDlg::OnInitDialog() {
    CenterOver(owner_);
    filter_ =
        CMessageLoop::Instance().AddFilter([this](MSG& message) { return ::IsDialogMessageW(handle_, &message); });
    connections_ += navigator_->LongTaskStartedSignal.Connect([this] { OnLongTaskStarted(); });
    connections_ += navigator_->LongTaskFinishedSignal.Connect([this](HRESULT) { Close(); });
    connections_ += navigator_->LongTaskAbortingSignal.Connect([this] { OnLongTaskAborting(); });
    connections_ += navigator_->LongTaskPausedSignal.Connect([this] { OnLongTaskPaused(); });
    connections_ += navigator_->StatusChangedSignal.Connect(
        CVolumeNavigator::kBeforeForms, [this](wchar_t, const StatusPtr& status) { OnStatusChanged(*status); });
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
    Item(ID_BUTTON_STOP).Enable(navigator_->IsLongTaskRunning());
    OnLanguageChanged();
}

MessageResult CProgressDlg::OnMessage(const SMessage& message) {
    if (message.id == WM_DESTROY) {
        connections_.Clear();
        CMessageLoop::Instance().Remove(filter_);
    }
    return kNotHandled;
}

bool CProgressDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED)
        return false;
    if (id == IDC_PAUSE)
        OnPauseResume();
    if (id == ID_BUTTON_STOP || id == IDCANCEL)
        owner_.Send(WM_COMMAND, ID_BUTTON_STOP);
    if (id == IDCANCEL)
        Close();
    return true;
}

void CProgressDlg::OnPauseResume() {
    if (offersResume_)
        navigator_->GetScheduler().Resume();
    else
        navigator_->GetScheduler().Pause();
    UpdatePauseButton();
}

void CProgressDlg::OnLongTaskStarted() {
    ShowLines(LoadText(IDS_PROGRESS_STARTED));
    Item(ID_BUTTON_STOP).Enable();
    UpdatePauseButton();
    // The main window's own Stop button has just taken the focus.
    Item(IDC_PAUSE).Focus();
}

void CProgressDlg::OnLongTaskAborting() {
    ShowLines(LoadText(IDS_PROGRESS_STOPPING));
    Item(IDC_PAUSE).Enable(false);
    Item(ID_BUTTON_STOP).Enable(false);
}

void CProgressDlg::OnLongTaskPaused() {
    ShowLines(LoadText(IDS_PROGRESS_PAUSING));
    Item(IDC_PAUSE).Enable(false);
}

void CProgressDlg::OnStatusChanged(const IStatus& status) {
    UpdatePauseButton();
    ShowLines(status.GetText(), status.GetMessage());
}

void CProgressDlg::OnLanguageChanged() {
    SetText(LoadText(IDS_PROGRESS_CAPTION));
    Item(ID_BUTTON_STOP).SetText(LoadText(IDS_PROGRESS_STOP));
    UpdatePauseButton();
}

void CProgressDlg::ShowLines(const std::wstring& status, const std::wstring& message) const {
    Item(IDC_PROGRESS_STATUS).SetText(status);
    Item(IDC_PROGRESS_MESSAGE).SetText(message);
}

void CProgressDlg::UpdatePauseButton() {
    const CWindowRef button = Item(IDC_PAUSE);
    if (navigator_->GetScheduler().IsAborting())
        return button.Enable(false);
    offersResume_ = navigator_->GetScheduler().IsPaused();
    button.SetText(LoadText(offersResume_ ? IDS_BUTTON_RESUME : IDS_BUTTON_PAUSE));
    // Only when it comes back: taking the focus at every status would cut off a click on Stop.
    if (!button.IsEnabled()) {
        button.Enable();
        button.Focus();
    }
}
