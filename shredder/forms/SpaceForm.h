#pragma once

#include <deque>
#include <string>
#include <vector>

#include "WinKit/ui/controls/ListView.h"
#include "shredder/forms/Form.h"
#include "shredder/tool/Tool.h"

// The page that wipes the free space of the checked drives in turn. Destroying it stops the tool.
class Tfrmspace : public TTabSheet {
public:
    Tfrmspace();

private:
    void FormCreate() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;

    void FormResize() const;
    void ListDrives();
    void btnStartClick();
    void WipeCheckedDrives();
    void WipeNextDrive();
    void SetRunning(bool running);
    void ReportOutcome() const;

    CListViewRef ctdrives;
    CWindowRef lbPrg;
    CWindowRef Gauge1;
    CWindowRef btnStart;

    std::vector<std::wstring> roots_;  // By row.
    std::deque<std::wstring> waitingRoots_;
    bool running_ = false;
    bool stopped_ = false;
    std::wstring errorText_;
    CTool tool_;
};
