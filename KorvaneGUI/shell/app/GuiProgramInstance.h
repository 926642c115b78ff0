#pragma once

#include "KorvaneLib/Public/Common/instance/ProgramInstance.h"

// The windowed program as the other programs see it. It obeys their request to close from the moment it exists.
class CGuiProgramInstance final : public IProgramInstance {
public:
    CGuiProgramInstance();

    bool IsCommandLineInstance() const override { return false; }
    void InvokeEventCallback() override { helper_.InvokeEventCallback(); }
    // For any thread. Gives the windows a moment to save their settings, then ends the process.
    void Close() override;
    void ShowOtherInstancesWarning() override;
    bool AskToCloseOtherInstances() override;

private:
    CProgramInstanceHelper helper_;
};
