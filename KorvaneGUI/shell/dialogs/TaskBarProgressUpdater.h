#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <memory>

#include "WinKit/ComPtr.h"
#include "WinKit/Signal.h"

class CVolumeNavigator;
class IStatus;

// The shell's taskbar list, or none where Windows has no progress on taskbar buttons.
CComPtr<ITaskbarList3> CreateTaskbarList();

// Mirrors the running operation on the main window's taskbar button, where Windows can show that.
class CTaskBarProgressUpdater {
public:
    // The button shows no bar until an operation reports.
    void Initialize(HWND window, const std::shared_ptr<CVolumeNavigator>& navigator,
                    CComPtr<ITaskbarList3> taskbarList = CreateTaskbarList());

private:
    void OnStatusChanged(const IStatus& status) const;

    CComPtr<ITaskbarList3> taskbarList_;
    HWND window_ = nullptr;
    CConnections connections_;
};
