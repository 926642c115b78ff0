#pragma once

#include <memory>

#include "KorvaneGUI/drivemap/settings/DriveMapColorStorage.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"
#include "WinKit/ui/MessageLoop.h"

// The modeless window that names the map's colours. It can be created again after it has been closed.
class CDriveMapLegendDlg : public CDialog {
public:
    explicit CDriveMapLegendDlg(std::shared_ptr<const CDriveMapColorStorage> colors);
    ~CDriveMapLegendDlg() override;

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;

    void OnLanguageChanged() const;
    void MakeRoomForRows() const;
    void OnPaint() const;

    std::shared_ptr<const CDriveMapColorStorage> colors_;
    CMessageLoop::Cookie keyboardFilter_;
    CConnections connections_;
};
