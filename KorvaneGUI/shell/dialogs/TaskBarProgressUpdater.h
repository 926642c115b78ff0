#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <memory>

#include "WinKit/ComPtr.h"
#include "WinKit/Signal.h"

class CVolumeNavigator;
class IStatus;

// Mirrors the running operation on the main window's taskbar button, where Windows can show that.
class CTaskBarProgressUpdater {
public:
    void Initialize(HWND window, const std::shared_ptr<CVolumeNavigator>& navigator);

private:
    void OnStatusChanged(const IStatus& status) const;

    CComPtr<ITaskbarList3> taskbarList_;
    HWND window_ = nullptr;
    CConnections connections_;
};
