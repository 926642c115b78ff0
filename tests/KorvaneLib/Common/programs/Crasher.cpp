// Crasher LEVEL (fault | throw | thread | exit): logs a few lines at that level, then ends in that way.

#include <stdexcept>
#include <string>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Thread.h"

namespace {

int* volatile nowhere = nullptr;

void Throw() {
    throw std::runtime_error("uncaught");
}

}  // namespace

int wmain(int, wchar_t** arguments) {
    ::SetErrorMode(SEM_NOGPFAULTERRORBOX);
    Logger::InstallCrashHandler(std::stoi(arguments[1]), false);
    LOG_SCOPE();
    for (int level = 1; level <= 4; ++level)
        LOG(level, L"detail %d", level);

    const std::wstring ending = arguments[2];
    if (ending == L"fault")
        *nowhere = 1;
    else if (ending == L"throw")
        Throw();
    else if (ending == L"thread")
        CThread{Throw}.Join();
    return 0;
}
