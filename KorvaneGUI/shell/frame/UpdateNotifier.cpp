#include "KorvaneGUI/shell/frame/UpdateNotifier.h"

#include <functional>
#include <string>

#include "KorvaneGUI/options/UI/AutoUpdate/CheckForUpdates.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/ProgramVersion.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Text.h"

namespace {

bool IsDebugRun() {
    return Logger::GetLevel() > 0;
}

void OfferDownload(HWND frame, const CCheckForUpdates& checker) {
    const std::wstring question = ExpandInserts(LoadText(IDS_NEW_VERSION), {checker.GetNewVersion()});
    if (CenteredMessageBox(frame, question, LoadText(IDS_NEW_VERSION_CAPTION), MB_YESNO | MB_ICONQUESTION) == IDYES)
        checker.OpenDownloadPage();
}

// Runs on the check's thread and may outlast the frame, of which it therefore knows only the handle.
void OnUpdateCheckFinished(HWND frame, CCheckForUpdates& checker) {
    // A failure counts too, or a computer without a connection would complain at every start.
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    checker.SetLastCheckTime(now);
    ::PostMessageW(frame, CUpdateNotifier::kCheckedMessage, 0, 0);
}

}  // namespace

CUpdateNotifier::CUpdateNotifier(HWND frame)
    : frame_(frame),
      checker_(std::make_shared<CCheckForUpdates>(GetProgramVersionText(),
                                                  std::to_wstring(SettingsValues::GetInt(SettingsKeys::kLanguage)),
                                                  std::bind_front(OnUpdateCheckFinished, frame), IsDebugRun())) {
    LoadUpdateSettings();
}

CUpdateNotifier::~CUpdateNotifier() {
    checker_->ClearCompletion();
}

void CUpdateNotifier::CheckIfDue() {
    checker_->SetAutoUpdateCheck(SettingsValues::GetInt(SettingsKeys::kUpdateCheck) != 0);
    checker_->CheckForUpdates();
}

void CUpdateNotifier::TellOutcome() const {
    if (checker_->HasLastCheckFailed())
        CenteredMessageBox(frame_, checker_->GetErrorMessage(), LoadText(IDS_UPDATE_ERROR_CAPTION), MB_ICONERROR);
    else if (checker_->IsUpdateAvailable())
        OfferDownload(frame_, *checker_);
    else if (IsDebugRun())
        CenteredMessageBox(frame_, L"No updates available", L"Debug info", MB_OK);
}

void CUpdateNotifier::LoadUpdateSettings() {
    if (std::wstring date; PersistentSettings::ReadString(SettingsKeys::kUpdateKey, date))
        checker_->SetLastCheckTimeString(date);
    if (int days = 0; PersistentSettings::ReadInt(SettingsKeys::kUpdateFrequency, days))
        checker_->SetAutoUpdatesFrequency(days);
}

void CUpdateNotifier::SaveUpdateSettings() const {
    PersistentSettings::WriteString(SettingsKeys::kUpdateKey, checker_->GetLastCheckTimeString());
    PersistentSettings::WriteInt(SettingsKeys::kUpdateFrequency, checker_->GetAutoUpdatesFrequency());
}
