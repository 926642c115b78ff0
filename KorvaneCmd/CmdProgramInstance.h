#pragma once

#include "KorvaneLib/Public/Common/instance/ProgramInstance.h"
#include "WinKit/Console.h"

class CCmdProgramInstance final : public IProgramInstance {
public:
    CCmdProgramInstance() { helper_.Initialize(); }

    bool IsCommandLineInstance() const override { return true; }
    void InvokeEventCallback() override { helper_.InvokeEventCallback(); }
    void ShowOtherInstancesWarning() override {}
    bool AskToCloseOtherInstances() override { return false; }

    // Safe in the middle of a move too, since the file system makes every move itself.
    void Close() override {
        Print(L"Forcing close...\n");
        ::TerminateProcess(::GetCurrentProcess(), 0);
    }

private:
    CProgramInstanceHelper helper_{CreateCmdPresentEvent, CreateCmdTerminateEvent, [this] { Close(); }};
};
