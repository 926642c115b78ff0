#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KorvaneGUI/shell/dialogs/FolderFilter.h"
#include "KorvaneGUI/shell/frame/FrameForms.h"
#include "KorvaneGUI/shell/frame/ScheduleDispatcher.h"
#include "KorvaneLib/Public/Common/ExcludedType.h"

// The commands that start and stop work on a drive.
class COperationCommands {
public:
    COperationCommands(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator, const CFrameForms& forms,
                       CScheduleDispatcher& dispatcher);

    // The control is null for a menu's command. Returns whether the command is one of these.
    bool OnCommand(int id, HWND control);

    // Gives up the running operation and all that wait.
    void OnStopOperation();

private:
    void OnAnalyzeDrive();
    void OnVerifyDrive();
    void OnDefragDrive(PendingOperation::EMethod method);
    void OnQuickDefragDrive();
    void OnDefragFreeSpace(int command);
    void OnDefragFolder();
    void OnDefragFile();

    bool Handle(const char* handlerName, const std::function<void()>& handler) const;
    FolderFilter ManagedVolumesOnly() const;
    void SelectVolumeOf(const std::wstring& path);
    void DefragPaths(std::vector<std::wstring> paths, std::vector<SExcludedType> exclusions);

    CWindowRef frame_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    const CFrameForms& forms_;
    CScheduleDispatcher& dispatcher_;
};
