#pragma once

#include "WinKit/ui/Dialog.h"

// Counts a minute down and then turns the computer off, unless the user cancels. It is run with DoModal.
class CSystemShutdownDialog : public CDialog {
public:
    CSystemShutdownDialog();

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    void OnTimer();
    void ShowCountdown() const;

    int secondsLeft_ = 60;
};
