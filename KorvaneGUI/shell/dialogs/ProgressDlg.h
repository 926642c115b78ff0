#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"
#include "WinKit/ui/MessageLoop.h"

class CVolumeNavigator;
class IStatus;

// Accompanies the defragmentation of chosen files. The object lasts; its modeless window is made anew for each run.
class CProgressDlg : public CDialog {
public:
    enum class EScope { FilesOnly, WithSubfolders };

    CProgressDlg();
    ~CProgressDlg() override;

    // The owner receives the Stop button's command.
    void Initialize(HWND owner, std::shared_ptr<CVolumeNavigator> navigator);

    // Replaces any earlier window and queues the run. Throws when the paths are not on the current volume.
    void DefragFiles(EScope scope, std::vector<std::wstring> paths);

    // Doesn't stop the run.
    void Close() { Destroy(); }

private:
    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;
    bool OnCommand(int id, int code) override;
    void OnPauseResume();

    void OnLongTaskStarted();
    void OnLongTaskAborting();
    void OnLongTaskPaused();
    void OnStatusChanged(const IStatus& status);
    void OnLanguageChanged();

    void ShowLines(const std::wstring& status, const std::wstring& message = {}) const;
    void UpdatePauseButton();

    CWindowRef owner_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    bool offersResume_ = false;
    CMessageLoop::Cookie filter_ = 0;
    CConnections connections_;  // while there is a window
};
