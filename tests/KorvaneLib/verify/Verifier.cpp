// Verifier LETTER: verifies a drive, printing every status line and then the result. The lines "pause", "resume" and
// "stop" on its input do that. Like the windowed program, it is its own child.

#include <iostream>
#include <memory>
#include <string>

#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/verify/Verification.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Console.h"
#include "WinKit/Thread.h"

namespace {

_SExecutionContext& context = *new _SExecutionContext;

void FollowCommands() {
    for (std::string command; std::cin >> command;) {
        if (command == "pause")
            context.Pause();
        else if (command == "resume")
            context.Resume();
        else
            context.Stop();
    }
}

}  // namespace

int wmain(int, wchar_t** arguments) try {
    const wchar_t letter = arguments[1][0];
    if (arguments[0] == std::wstring{L"/chkdsk"})
        return Verification::RunChkdsk(letter);

    const auto volume = std::make_shared<CVolume>(SVolumeProperties{.letter = letter});
    volume->StatusChangedSignal.Connect([](const StatusPtr& status) { Print(L"%s\n", status->GetText()); });
    StartThread(FollowCommands);
    Print(L"returned 0x%x\n", Verification::VerifyVolume(volume, context));
    return 0;
} catch (const CAtlException& error) {
    Print(L"thrown 0x%x\n", error.Result());
    return 1;
}
