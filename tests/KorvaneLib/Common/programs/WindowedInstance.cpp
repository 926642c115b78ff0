// WindowedInstance (yes | no | stop): meets the other programs as the windowed one does, giving that answer when it is
// asked, and runs until it is closed.

#include <memory>
#include <string>

#include "KorvaneLib/Public/Common/instance/ProgramInstanceMonitor.h"
#include "WinKit/Console.h"

namespace {

class CInstance final : public IProgramInstance {
public:
    explicit CInstance(bool answer) : answer_(answer) { helper_.Initialize(); }

    bool IsCommandLineInstance() const override { return false; }
    void InvokeEventCallback() override { helper_.InvokeEventCallback(); }
    void ShowOtherInstancesWarning() override { Print(L"warned\n"); }
    bool AskToCloseOtherInstances() override { return answer_; }
    void Close() override { ::TerminateProcess(::GetCurrentProcess(), 0); }

private:
    bool answer_;
    CProgramInstanceHelper helper_{CreateGuiPresentEvent, CreateGuiTerminateEvent, [this] { Close(); }};
};

}  // namespace

int wmain(int, wchar_t** arguments) {
    const std::wstring command = arguments[1];
    CProgramInstanceMonitor monitor{std::make_shared<CInstance>(command == L"yes"), EStartedBy::User};
    if (command == L"stop") {
        monitor.TerminateOtherInstances();
    } else {
        monitor.Run();
        Print(L"running\n");
    }
    ::Sleep(INFINITE);
    return 0;
}
