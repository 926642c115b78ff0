#pragma once

#include <memory>
#include <vector>

#include "KorvaneGUI/options/OptionsPage.h"
#include "KorvaneGUI/options/schedule/TaskSchedule.h"
#include "WinKit/ui/controls/ComboBox.h"

// Edits the drives' schedules, one at a time. They are read when the page is first shown, so a page that was never
// opened has nothing to save.
class CTaskScheduleOptionsPropertyPage : public COptionsPage {
public:
    explicit CTaskScheduleOptionsPropertyPage(std::shared_ptr<CVolumeNavigator> navigator);

    const CTaskSchedule& GetSchedule() const { return schedule_; }

    // Asks when the schedule on show was edited and starts in the past. False when the user wants to stay with it.
    bool ConfirmStartTime() { return ConfirmStartTimeOf(currentIndex_); }

    void RefreshTexts() override;

private:
    void OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    MessageResult OnNotify(NMHDR& header) override;

    void OnEnableClicked();
    void OnVolumeSelChange();
    void OnDateTimeChange();

    void RefreshVolumesCombo();
    void ShowSelectedTask() const;
    void EnableScheduleControls(bool enable) const;
    void ShowStartWithoutSeconds() const;
    SYSTEMTIME ReadDateTimePickers() const;
    void MarkEdited();
    bool ConfirmStartTimeOf(int index);
    CComboBoxRef Drives() const;

    CTaskSchedule schedule_;
    int currentIndex_ = -1;
    // By drive: its schedule is enabled and was changed since its start was last confirmed.
    std::vector<bool> edited_;
};
