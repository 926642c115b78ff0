#include "KorvaneGUI/shell/frame/MainFrame.h"

#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/frame/FrameIds.h"
#include "KorvaneGUI/res/images/ImageIds.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/frame/ProcessPriority.h"
#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneGUI/shell/settings/StoredSettings.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeManager.h"
#include "WinKit/ui/Menu.h"

namespace {

constexpr int kExitCodeOfNormalEnd = 1;

std::wstring Caption() {
    const int level = Logger::GetLevel();
    return LoadText(IDS_PRODUCT_NAME) + (level > 0 ? Format(L" [DEBUG %d]", level) : std::wstring{});
}

}  // namespace

CMainFrame::CMainFrame() {
    LOG_SCOPE();
    LoadSettings();
    CLanguageManager::GetInstance().SetLanguage(SettingsValues::GetInt(SettingsKeys::kLanguage));
    ChangePriority(SettingsValues::GetInt(SettingsKeys::kPriority));
}

CMainFrame::~CMainFrame() {
    LOG_SCOPE();
    StopWorkers();
}

void CMainFrame::Create(int showCommand) {
    // Disabled at first, or a form that takes the focus would activate it unseen, and its caption would stay grey.
    CWindow::Create({.name = L"Korvane_MainFrame", .style = 0},
                    {.style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_DISABLED,
                     .exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE,
                     .menu = LoadMenuResource(IDR_MAINFRAME).Release(),
                     .text = Caption()});
    Enable();
    layout_.RestoreWindowState();
    if (!IsVisible())
        ::ShowWindow(*this, showCommand);
    forms_.FocusDriveList();
    // Only now, since its boxes belong in the middle of a window that can be seen.
    updateNotifier_->CheckIfDue();
}

MessageResult CMainFrame::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_CLOSE:
        return MayClose() ? kNotHandled : MessageResult(0);
    case CBoxQueue::kRunMessage:
        if (boxes_)
            boxes_->OnRunMessage();
        return 0;
    case WM_ENABLE:
        if (message.wParam && boxes_)
            boxes_->OnFrameEnabled();
        return 0;
    case CUpdateNotifier::kCheckedMessage:
        if (boxes_)
            boxes_->Later([this] {
                if (updateNotifier_)
                    updateNotifier_->TellOutcome();
            });
        return 0;
    case WM_ENDSESSION:
        if (message.wParam)
            OnEndSession();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_COMMAND:
        return OnCommandMessage(message);
    case WM_MENUSELECT:
        layout_.StatusBar().OnMenuSelect(message);
        return 0;
    case WM_SETFOCUS:
        forms_.FocusDriveList();
        return 0;
    case WM_SIZE:
        layout_.OnSize();
        return 0;
    case WM_GETMINMAXINFO: {
        const CSize minimum = layout_.MinimumFrameSize();
        message.Data<MINMAXINFO>().ptMinTrackSize = {minimum.cx, minimum.cy};
        return 0;
    }
    case WM_MOVING:
        forms_.MoveProgressDialogBy(
            {message.Data<RECT>().left - ScreenRect().left, message.Data<RECT>().top - ScreenRect().top});
        return kNotHandled;
    case WM_DEVICECHANGE:
        if (volumeManager_)
            volumeManager_->OnDeviceChange(message.wParam, reinterpret_cast<DEV_BROADCAST_HDR*>(message.lParam));
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

void CMainFrame::OnCreate() {
    LOG_SCOPE();
    SetIcons(IDI_KORVANE);
    menu_.Attach(*this);
    bootTimeCommands_.emplace(*this, CBootTimeCommands::SFrameActions{.updateChecks = [this] { menu_.UpdateChecks(); },
                                                                      .saveState = [this] { SaveState(); }});
    updateNotifier_.emplace(*this);
    boxes_.emplace(*this);
    layout_.Create(*this);
    forms_.CreateChildWindows();

    LOG(1, L"Registering object for message filtering.");
    messageFilter_ =
        CMessageLoop::Instance().AddFilter([this](MSG& message) { return HandleDialogKeys(*this, message); });
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { OnLanguageChanged(); });
    Initialize();
}

void CMainFrame::Initialize() {
    try {
        StartWorkers();
        forms_.Initialize(*this, navigator_);
        dispatcher_.emplace(*this, navigator_);
        operationCommands_.emplace(*this, navigator_, forms_, *dispatcher_);
        operationFeedback_.emplace(*this, navigator_, menu_, forms_, *dispatcher_, *boxes_);
    } catch (const CAtlException& error) {
        if (error.Result() == E_ACCESSDENIED)
            ShowMessage(*this, IDS_NEEDS_ADMINISTRATOR, IDS_NEEDS_ADMINISTRATOR_CAPTION, MB_ICONERROR);
        else
            ReportFailure(*this, "CMainFrame::Initialize", IDS_EXCEPTION, error.Result());
        Post(WM_CLOSE);
    }
}

void CMainFrame::StartWorkers() {
    constexpr const char* kLogFunction = "CMainFrame::Initialize";
    LOG(1, L"Initializing MessageMethodMarshaler.");
    marshaler_ = std::make_shared<CMessageMethodMarshaler>();
    LOG(1, L"Initializing VolumeManager.");
    volumeManager_ = std::make_shared<CVolumeManager>();
    volumeManager_->Initialize();
    LOG(1, L"Initializing VolumeNavigator.");
    navigator_ = std::make_shared<CVolumeNavigator>();
    navigator_->Initialize(MakeDispatcher(marshaler_), volumeManager_);
}

// The objects stay until the frame goes: a queued call that shows a box may still be on the stack.
void CMainFrame::StopWorkers() {
    if (marshaler_)
        marshaler_->Shutdown();
    if (navigator_)
        navigator_->Shutdown();
    if (volumeManager_)
        volumeManager_->Shutdown();
}

// While a box waits for its answer the frame stays. The question is withdrawn when the task ends before it is answered,
// as the task that it warns of is no longer there to lose.
bool CMainFrame::MayClose() {
    if (boxes_ && boxes_->IsOpen())
        return false;
    const auto volume = navigator_ ? navigator_->GetCurrentVolume() : nullptr;
    if (!volume || IsOperationFinished(volume->GetLastStatus()))
        return true;
    const auto ask = [this] { return ShowMessage(*this, IDS_QUIT_WHILE_BUSY, IDS_QUIT_WHILE_BUSY_CAPTION, MB_YESNO); };
    return (boxes_ ? boxes_->Show(ask, CBoxQueue::EReason::RunningTask) : ask()) == IDYES;
}

// Windows may end the process at any moment after this message, and sends no WM_DESTROY.
void CMainFrame::OnEndSession() {
    if (operationCommands_)
        operationCommands_->OnStopOperation();
    SaveState();
}

void CMainFrame::OnDestroy() {
    LOG_SCOPE();
    // A frame whose creation failed was never shown, and has no state that is worth more than the stored one.
    if (messageFilter_)
        SaveState();
    updateNotifier_.reset();
    StopWorkers();
    connections_.Clear();
    CMessageLoop::Instance().Remove(messageFilter_);
    ::PostQuitMessage(kExitCodeOfNormalEnd);
}

void CMainFrame::SaveState() const {
    layout_.SaveWindowState();
    forms_.SaveFileListColumns();
    if (updateNotifier_)
        updateNotifier_->SaveUpdateSettings();
    SaveSettings();
}

MessageResult CMainFrame::OnCommandMessage(const SMessage& message) {
    const auto control = reinterpret_cast<HWND>(message.lParam);
    if (control && HIWORD(message.wParam) != BN_CLICKED)
        return kNotHandled;
    try {
        // A command may open a dialog of its own, and the boxes of events wait until it is over.
        bool handled = false;
        const auto run = [&] { return static_cast<int>(handled = RunCommand(LOWORD(message.wParam), control)); };
        boxes_ ? boxes_->Show(run) : run();
        return handled ? MessageResult(0) : kNotHandled;
    } catch (const CAtlException& error) {
        ReportFailure(*this, "CMainFrame::OnCommand", IDS_EXCEPTION, error.Result());
        return 0;
    }
}

bool CMainFrame::RunCommand(int id, HWND control) {
    return RunOwnCommand(id) || forms_.OnCommand(id) || (bootTimeCommands_ && bootTimeCommands_->OnCommand(id)) ||
           (operationCommands_ && operationCommands_->OnCommand(id, control));
}

bool CMainFrame::RunOwnCommand(int id) {
    using SettingsKeys::kShutdownAfterDefrag;
    switch (id) {
    case ID_PRIORITY_NORMAL:
    case ID_PRIORITY_BACKGROUND:
        ChangePriority(id);
        menu_.UpdateChecks();
        return true;
    case ID_SHUTDOWN_AFTER_DEFRAG:
        SettingsValues::SetBool(kShutdownAfterDefrag, !SettingsValues::GetBool(kShutdownAfterDefrag));
        menu_.UpdateChecks();
        return true;
    case ID_OPTIONS:
        OnOptions(EOptionsStart::FirstPage);
        return true;
    case ID_ABOUT:
        OnOptions(EOptionsStart::About);
        return true;
    case ID_EXIT:
        Post(WM_CLOSE);
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnOptions(EOptionsStart start) {
    if (!EditOptions(*this, navigator_, start))
        return;
    SaveState();
    OnLanguageChanged();
    forms_.RefreshFileList();
    forms_.ApplyDriveMapSettings();
}

void CMainFrame::OnLanguageChanged() {
    menu_.UpdateMenuTexts();
    layout_.StatusBar().RefreshTexts();
    Redraw();
}
