#pragma once

#include <functional>
#include <optional>

#include "KorvaneGUI/boottime/NativeInstaller.h"
#include "WinKit/ui/WindowRef.h"

// The commands of the Boot Time Defrag menu.
class CBootTimeCommands {
public:
    struct SFrameActions {
        std::function<void()> updateChecks;
        std::function<void()> saveState;
    };

    CBootTimeCommands(CWindowRef frame, SFrameActions actions);

    // Returns whether the command is one of these.
    bool OnCommand(int id);

    // The one that tells how things stand. There is none for a stored mode that makes no sense.
    static std::optional<int> CheckedCommand();

private:
    void DoBootTimeInstallLogic(ENativeMode mode);
    bool ConfirmSystemIsSupported() const;
    bool Install(ENativeMode mode) const;
    void OfferRestart() const;

    CWindowRef frame_;
    SFrameActions actions_;
};

// The whole of a start with "/debugBoot": one run at the next boot, with a full log. Returns the exit code.
int RunDebugBoot();
