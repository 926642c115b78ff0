#pragma once

#include <memory>
#include <optional>

#include "KorvaneGUI/boottime/BootTimeCommands.h"
#include "KorvaneGUI/options/OptionsCommand.h"
#include "KorvaneGUI/shell/frame/BoxQueue.h"
#include "KorvaneGUI/shell/frame/FrameForms.h"
#include "KorvaneGUI/shell/frame/FrameLayout.h"
#include "KorvaneGUI/shell/frame/MainMenu.h"
#include "KorvaneGUI/shell/frame/OperationCommands.h"
#include "KorvaneGUI/shell/frame/OperationFeedback.h"
#include "KorvaneGUI/shell/frame/ScheduleDispatcher.h"
#include "KorvaneGUI/shell/frame/UpdateNotifier.h"
#include "WinKit/ui/MessageLoop.h"
#include "WinKit/ui/Window.h"

class CMessageMethodMarshaler;
class CVolumeManager;

// The main window. It owns whatever lasts as long as the user interface does, and routes its messages to those parts.
class CMainFrame : public CWindow {
public:
    // Loads the settings.
    CMainFrame();
    ~CMainFrame() override;

    // Creates and shows the window; throws when it can't. Destroying the window ends the message loop.
    void Create(int showCommand);

private:
    MessageResult OnMessage(const SMessage& message) override;
    void OnCreate();
    void Initialize();
    void StartWorkers();
    void StopWorkers();
    bool MayClose();
    void OnEndSession();
    void OnDestroy();
    void SaveState() const;

    MessageResult OnCommandMessage(const SMessage& message);
    bool RunCommand(int id, HWND control);
    bool RunOwnCommand(int id);
    void OnOptions(EOptionsStart start);
    void OnLanguageChanged();

    std::shared_ptr<CMessageMethodMarshaler> marshaler_;
    std::shared_ptr<CVolumeManager> volumeManager_;
    std::shared_ptr<CVolumeNavigator> navigator_;

    CMainMenu menu_;
    CFrameLayout layout_;
    CFrameForms forms_{layout_};
    std::optional<CBootTimeCommands> bootTimeCommands_;
    std::optional<CUpdateNotifier> updateNotifier_;

    // These need the navigator, and stay empty when the workers could not be started.
    std::optional<CScheduleDispatcher> dispatcher_;
    std::optional<COperationCommands> operationCommands_;
    std::optional<CBoxQueue> boxes_;
    std::optional<COperationFeedback> operationFeedback_;

    CMessageLoop::Cookie messageFilter_ = 0;
    CConnections connections_;
};
