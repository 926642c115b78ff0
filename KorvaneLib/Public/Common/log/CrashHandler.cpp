#include "KorvaneLib/Public/Common/log/CrashHandler.h"

#include <atomic>
#include <exception>

#include "KorvaneLib/Public/Common/log/HostLogger.h"
#include "KorvaneLib/Public/Common/log/LogFile.h"
#include "KorvaneLib/Public/Common/log/StackTrace.h"
#include "KorvaneLib/Public/Common/log/StartupFacts.h"
#include "WinKit/Format.h"
#include "WinKit/FullPath.h"
#include "WinKit/Handle.h"
#include "WinKit/Text.h"

namespace Logger {
namespace {

bool WriteToLog(const std::wstring& crashText) {
    if (!GetSettings().configured || GetSettings().level <= 0)
        return false;
    HostLogger& logger = HostLogger::GetInstance();
    if (!logger.HasFile())
        return false;
    logger.WriteLine({kOwnSource, __LINE__, 0}, crashText);
    logger.Stop();
    return true;
}

// The file begins with a block of fixed size that holds its own path in UTF-16.
void WriteToExceptionFile(const std::wstring& crashText) {
    constexpr size_t kPathBlockSize = 260;
    const std::wstring path = GetFullPath(L"exception.txt");
    const FileHandle file{::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file)
        return;
    RegisterFileForErrorReporting(path);
    std::string pathBlock(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t));
    pathBlock.resize(kPathBlockSize, '\0');
    WriteAndFlush(file, pathBlock + Narrow(L"Version: " + GetVersionText() + L'\n' + crashText));
}

// At 64 bits a throw is a system exception, and has to be resumed when nothing catches it, to reach std::terminate.
bool IsThrow(const EXCEPTION_POINTERS* exception) {
    constexpr DWORD kGccThrow = 0x20474343;
    return exception && exception->ExceptionRecord && exception->ExceptionRecord->ExceptionCode == kGccThrow;
}

// Operations run with redirection off, where a 32-bit program is handed the 64-bit libraries and can't load them.
void RestoreFileSystemRedirection() {
    using Enable = BOOLEAN WINAPI(BOOLEAN);
    if (const auto enable = FindFunction<Enable>(::GetModuleHandleW(L"kernel32.dll"), "Wow64EnableWow64FsRedirection"))
        enable(TRUE);
}

LONG WINAPI UnhandledExceptionFilter(EXCEPTION_POINTERS* exception) {
    if (IsThrow(exception))
        return EXCEPTION_CONTINUE_EXECUTION;

    // A second crash, perhaps inside this function, must not replace the trace of the first.
    static std::atomic_flag hasCrashed;
    if (hasCrashed.test_and_set())
        return EXCEPTION_CONTINUE_SEARCH;

    RestoreFileSystemRedirection();
    std::wstring text =
        L"Exception caught: " + DescribeException(exception ? exception->ExceptionRecord : nullptr) + L'\n';
    if (exception && exception->ContextRecord)
        text += DescribeStack(*exception->ContextRecord);
    if (!WriteToLog(text))
        WriteToExceptionFile(text);
    return EXCEPTION_CONTINUE_SEARCH;
}

// An uncaught C++ exception would otherwise end in abort(), which passes the filter by.
void RaiseAsCrash() {
    constexpr DWORD kUncaughtCppException = 0xE06D7363;
    ::RaiseException(kUncaughtCppException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace

void CatchCrashes() {
    ::SetUnhandledExceptionFilter(UnhandledExceptionFilter);
    std::set_terminate(RaiseAsCrash);
}

std::wstring DescribeException(const EXCEPTION_RECORD* record) {
    if (!record)
        return L"Unknown exception!";
    std::wstring text = Format(L"(Code: 0x%x, Address:0x%Ix, Flags:0x%x", record->ExceptionCode,
                               record->ExceptionAddress, record->ExceptionFlags);
    for (DWORD i = 0; i < record->NumberParameters && i < EXCEPTION_MAXIMUM_PARAMETERS; ++i)
        text += Format(L", Param%d:0x%Ix", i + 1, record->ExceptionInformation[i]);
    if (record->ExceptionRecord)
        text += L", " + DescribeException(record->ExceptionRecord);
    return text + L')';
}

}  // namespace Logger
