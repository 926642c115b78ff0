#include "KorvaneGUI/options/schedule/TaskScheduleOptionsPropertyPage.h"

#include <algorithm>
#include <utility>

#include "KorvaneGUI/options/schedule/StartTimeFormat.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/schedule/ScheduleIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/controls/WindowHelpers.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr int kDrivesLabelGap = 10;
constexpr int kLongestTimePicture = 80;  // as the system allows

constexpr std::pair<int, int> kTexts[] = {
    {IDC_SCHEDULE_ENABLED, IDS_SCHEDULE_ENABLED},   {IDC_SCHEDULE_PERIOD_GROUP, IDS_SCHEDULE_PERIOD},
    {IDC_SCHEDULE_ONCE, IDS_SCHEDULE_ONCE},         {IDC_SCHEDULE_DAILY, IDS_SCHEDULE_DAILY},
    {IDC_SCHEDULE_WEEKLY, IDS_SCHEDULE_WEEKLY},     {IDC_SCHEDULE_MONTHLY, IDS_SCHEDULE_MONTHLY},
    {IDC_SCHEDULE_START_LABEL, IDS_SCHEDULE_START},
};

bool IsPeriodRadio(int id) {
    return id >= IDC_SCHEDULE_ONCE && id <= IDC_SCHEDULE_MONTHLY;
}

bool IsStartInThePast(const SYSTEMTIME& start) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    FILETIME startTime{}, nowTime{};
    ::SystemTimeToFileTime(&start, &startTime);
    ::SystemTimeToFileTime(&now, &nowTime);
    return ::CompareFileTime(&startTime, &nowTime) <= 0;
}

}  // namespace

CTaskScheduleOptionsPropertyPage::CTaskScheduleOptionsPropertyPage(std::shared_ptr<CVolumeNavigator> navigator)
    : COptionsPage(IDD_SCHEDULE_OPTIONS, IDS_TAB_SCHEDULE), schedule_(std::move(navigator)) {}

void CTaskScheduleOptionsPropertyPage::RefreshTexts() {
    SetWindowTextAndFit(Item(IDC_SCHEDULE_DRIVES_LABEL), Drives(), LoadText(IDS_SCHEDULE_DRIVE),
                        {.neighborOffset = ScaleX(kDrivesLabelGap)});
    for (const auto& [control, text] : kTexts)
        Item(control).SetText(LoadText(text));
    RefreshVolumesCombo();
}

void CTaskScheduleOptionsPropertyPage::OnInitDialog() {
    ShowStartWithoutSeconds();
    schedule_.RefreshVolumesData();
    schedule_.LoadTasks();
    RefreshTexts();
    currentIndex_ = Drives().Selection();
    if (currentIndex_ >= 0) {
        ShowSelectedTask();
        return;
    }
    EnableScheduleControls(false);
    Item(IDC_SCHEDULE_ENABLED).Enable(false);
    Drives().Enable(false);
    CenteredMessageBox(*this, LoadText(IDS_SCHEDULE_NO_VOLUMES), LoadText(IDS_SCHEDULE_NO_VOLUMES_CAPTION),
                       MB_ICONWARNING);
}

bool CTaskScheduleOptionsPropertyPage::OnCommand(int id, int code) {
    if (id == IDC_SCHEDULE_ENABLED) {
        OnEnableClicked();
    } else if (id == IDC_SCHEDULE_DRIVES) {
        OnVolumeSelChange();
    } else if (IsPeriodRadio(id)) {
        schedule_.SetTriggerType(static_cast<TASK_TRIGGER_TYPE>(id - IDC_SCHEDULE_ONCE));
        MarkEdited();
    } else {
        return COptionsPage::OnCommand(id, code);
    }
    return true;
}

MessageResult CTaskScheduleOptionsPropertyPage::OnNotify(NMHDR& header) {
    if (header.code != DTN_DATETIMECHANGE)
        return kNotHandled;
    OnDateTimeChange();
    return 0;
}

void CTaskScheduleOptionsPropertyPage::OnEnableClicked() {
    schedule_.SetEnabled(Item(IDC_SCHEDULE_ENABLED).IsChecked());
    MarkEdited();
    ShowSelectedTask();
}

void CTaskScheduleOptionsPropertyPage::OnVolumeSelChange() {
    // The index moves on before the question, during which the list notifies again as it loses the focus.
    const int previous = std::exchange(currentIndex_, Drives().Selection());
    if (currentIndex_ == previous)
        return;
    if (currentIndex_ < 0)
        EnableScheduleControls(false);
    if (!ConfirmStartTimeOf(previous)) {
        currentIndex_ = previous;
        Drives().Select(previous);
        return;
    }
    schedule_.SelectTask(currentIndex_);
    ShowSelectedTask();
}

void CTaskScheduleOptionsPropertyPage::OnDateTimeChange() {
    schedule_.SetTrigger(ReadDateTimePickers());
    MarkEdited();
    ShowSelectedTask();
}

void CTaskScheduleOptionsPropertyPage::RefreshVolumesCombo() {
    const CComboBoxRef drives = Drives();
    int selection = drives.Selection();
    const int count = drives.Count();
    drives.Clear();
    for (int index = 0; schedule_.SelectTask(index); ++index) {
        const std::wstring name = schedule_.GetTaskString(index);
        LOG(3, L"Adding string %s for index %d", name, index);
        drives.Add(name);
    }
    // Another list of drives starts again at the system's, with nothing edited.
    if (drives.Count() != count)
        edited_.assign(drives.Count(), false);
    if (selection < 0 || drives.Count() != count) {
        const int systemIndex = schedule_.GetSystemVolumeIndex();
        LOG(1, L"System volume index: %d", systemIndex);
        selection = std::max(systemIndex, 0);
    }
    drives.Select(selection);
    schedule_.SelectTask(selection);
}

void CTaskScheduleOptionsPropertyPage::ShowSelectedTask() const {
    EnableScheduleControls(schedule_.IsEnabled());
    // Another program may have given the work item a kind of trigger that the page doesn't offer.
    const int radio = IDC_SCHEDULE_ONCE + schedule_.GetTriggerType();
    ::CheckRadioButton(*this, IDC_SCHEDULE_ONCE, IDC_SCHEDULE_MONTHLY,
                       IsPeriodRadio(radio) ? radio : IDC_SCHEDULE_ONCE);
    const SYSTEMTIME start = schedule_.GetTrigger();
    for (const int picker : {IDC_SCHEDULE_DATE, IDC_SCHEDULE_TIME})
        Item(picker).Send(DTM_SETSYSTEMTIME, GDT_VALID, &start);
}

void CTaskScheduleOptionsPropertyPage::EnableScheduleControls(bool enable) const {
    Item(IDC_SCHEDULE_ENABLED).SetChecked(enable);
    for (const int id : {IDC_SCHEDULE_ONCE, IDC_SCHEDULE_DAILY, IDC_SCHEDULE_WEEKLY, IDC_SCHEDULE_MONTHLY,
                         IDC_SCHEDULE_START_LABEL, IDC_SCHEDULE_DATE, IDC_SCHEDULE_TIME})
        Item(id).Enable(enable);
}

// A work item starts on a whole minute, so seconds in the picker would only snap back to 0.
void CTaskScheduleOptionsPropertyPage::ShowStartWithoutSeconds() const {
    wchar_t picture[kLongestTimePicture] = {};
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, picture, std::size(picture)))
        Item(IDC_SCHEDULE_TIME).Send(DTM_SETFORMATW, 0, WithoutSeconds(picture).c_str());
}

SYSTEMTIME CTaskScheduleOptionsPropertyPage::ReadDateTimePickers() const {
    SYSTEMTIME date{}, time{};
    Item(IDC_SCHEDULE_DATE).Send(DTM_GETSYSTEMTIME, 0, &date);
    Item(IDC_SCHEDULE_TIME).Send(DTM_GETSYSTEMTIME, 0, &time);
    date.wHour = time.wHour;
    date.wMinute = time.wMinute;
    return date;
}

void CTaskScheduleOptionsPropertyPage::MarkEdited() {
    if (const int selection = Drives().Selection(); selection >= 0 && selection < std::ssize(edited_))
        edited_[selection] = schedule_.IsEnabled();
}

// A confirmed start is not questioned again until it is edited again.
bool CTaskScheduleOptionsPropertyPage::ConfirmStartTimeOf(int index) {
    if (index < 0 || index >= std::ssize(edited_) || !edited_[index] || !IsStartInThePast(schedule_.GetTrigger()))
        return true;
    const std::wstring question =
        ExpandInserts(LoadText(IDS_SCHEDULE_START_IN_PAST), {Format(L"%c:", schedule_.GetTaskVolumeId(index))});
    const bool confirmed =
        CenteredMessageBox(*this, question, LoadText(IDS_SCHEDULE_START_IN_PAST_CAPTION), MB_YESNO) == IDYES;
    if (confirmed)
        edited_[index] = false;
    return confirmed;
}

CComboBoxRef CTaskScheduleOptionsPropertyPage::Drives() const {
    return CComboBoxRef(Item(IDC_SCHEDULE_DRIVES));
}
