#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <exception>
#include <string>

#include "WinKit/Error.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/Text.h"
#include "WinKit/ui/MessageLoop.h"
#include "shredder/Exception.h"
#include "shredder/forms/MainForm.h"
#include "shredder/settings/Settings.h"

namespace {

std::wstring MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& exception) {
        return exception.message;
    } catch (const CAtlException& exception) {
        return FormatHResultMessage(exception.Result());
    } catch (const std::exception& exception) {
        return Widen(exception.what());
    }
}

void ShowException(std::exception_ptr error) {
    // The texts may be what is missing.
    const std::wstring title = GetPlainLangText(EText::SecureDelete);
    ::MessageBoxW(::GetActiveWindow(), MessageOf(error).c_str(), title.empty() ? nullptr : title.c_str(), MB_ICONERROR);
}

int Run(int showCommand) {
    LoadLanguages();
    LoadPortableSettings();

    Tfrmmain frmmain;
    frmmain.Create(nullptr);
    ::ShowWindow(frmmain, showCommand);

    CMessageLoop& loop = CMessageLoop::Instance();
    loop.AddFilter([&](MSG& message) { return frmmain.PreTranslateMessage(message); });
    loop.AddIdleHandler([&] { frmmain.UpdateActions(); });
    return loop.Run();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int showCommand) {
    ::OleInitialize(nullptr);
    const ScopeExit uninitialize{[] { ::OleUninitialize(); }};
    ::InitCommonControls();
    CWindow::SetExceptionHandler(ShowException);
    try {
        return Run(showCommand);
    } catch (...) {
        ShowException(std::current_exception());
        return EXIT_FAILURE;
    }
}
