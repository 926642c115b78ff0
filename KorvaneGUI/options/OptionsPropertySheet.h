#pragma once

#include <memory>
#include <vector>

#include "KorvaneGUI/options/OptionValues.h"
#include "KorvaneGUI/options/defrag/DefragOptionsPropertyPage.h"
#include "KorvaneGUI/options/exclude/ExcludeFilesOptionsPropertyPage.h"
#include "KorvaneGUI/options/general/AboutOptionsPropertyPage.h"
#include "KorvaneGUI/options/general/GeneralOptionsPropertyPage.h"
#include "KorvaneGUI/options/quickdefrag/QuickDefragOptionsPropertyPage.h"
#include "KorvaneGUI/options/schedule/TaskScheduleOptionsPropertyPage.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/PropertySheet.h"

class CVolumeNavigator;

class COptionsPropertySheet : public CPropertySheet {
public:
    explicit COptionsPropertySheet(std::shared_ptr<CVolumeNavigator> navigator);

    void StartAtAboutPage() { SetStartPage(pages_.size() - 1); }

    // Puts the working copy into the settings in memory and saves the schedules. False when the latter failed.
    bool SaveSettings() const;

private:
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    MessageResult OnNotify(NMHDR& header) override;

    // A check that fails has told the user why.
    bool MayConfirm();
    bool MayChangePage();

    void OnLanguageChanged();
    void RefreshTexts() const;
    void RefreshTabTitles() const;

    SOptionValues values_ = SOptionValues::FromSettings();
    CGeneralOptionsPropertyPage generalPage_{values_};
    CDefragOptionsPropertyPage defragPage_{values_};
    CQuickDefragOptionsPropertyPage quickDefragPage_{values_.quickDefrag};
    CExcludeFilesOptionsPropertyPage excludePage_{values_.exclusions};
    CTaskScheduleOptionsPropertyPage schedulePage_;
    CAboutOptionsPropertyPage aboutPage_;
    const std::vector<COptionsPage*> pages_{&generalPage_, &defragPage_,   &quickDefragPage_,
                                            &excludePage_, &schedulePage_, &aboutPage_};
    CConnections connections_;
};
