#include "KorvaneLib/verify/CheckerProcess.h"

#include <atomic>
#include <string_view>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Module.h"

namespace Verification {
namespace {

constexpr DWORD kPipeBytes = 64 * 1024;
constexpr UINT kTerminatedExitCode = 1;

// What a child wrote last can be delivered a moment after its end is.
constexpr DWORD kLastOutputMilliseconds = 2000;

void LogAndThrowIf(bool failed) {
    if (failed)
        LOG_AS("Verification::VerifyVolume", 1, L"Error: %d", ::GetLastError());
    ThrowLastErrorIf(failed);
}

void LogUnlessEndOfOutput() {
    if (::GetLastError() != ERROR_BROKEN_PIPE)
        LOG_AS("Verification::VerifyVolume", 1, L"Error: %d", ::GetLastError());
}

KernelHandle StartChild(wchar_t driveLetter, HANDLE output) {
    const std::wstring program = GetModuleFilePath();
    std::wstring commandLine = Format(L"/chkdsk %c", driveLetter);
    STARTUPINFOW startup{
        .cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES, .hStdOutput = output, .hStdError = output};
    PROCESS_INFORMATION child{};
    LogAndThrowIf(!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &startup, &child));
    const KernelHandle thread{child.hThread};
    return KernelHandle{child.hProcess};
}

}  // namespace

CCheckerProcess::CCheckerProcess(wchar_t driveLetter) {
    // The child holds the only write end afterwards, so the output ends when it does.
    process_ = StartChild(driveLetter, OpenPipe().Get());
    StartRead();
}

CCheckerProcess::~CCheckerProcess() {
    Terminate();
    ::WaitForSingleObject(Get(), INFINITE);
    if (reading_) {
        ::CancelIo(pipe_.Get());
        readDone_.Wait();
    }
}

bool CCheckerProcess::Terminate() const {
    return ::TerminateProcess(Get(), kTerminatedExitCode);
}

std::optional<std::vector<std::string>> CCheckerProcess::TakeLines() {
    if (!reading_ || !readDone_.Wait(HasEnded() ? kLastOutputMilliseconds : 0))
        return std::nullopt;
    DWORD size = 0;
    reading_ = ::GetOverlappedResult(pipe_.Get(), &read_, &size, FALSE);
    if (!reading_) {
        LogUnlessEndOfOutput();
        readDone_.Reset();
        return std::nullopt;
    }

    std::vector<std::string> lines;
    for (const char character : std::string_view{buffer_.data(), size}) {
        unfinishedLine_ += character;
        if (character == '\n')
            lines.push_back(std::exchange(unfinishedLine_, {}));
    }
    StartRead();
    return lines;
}

// Returns the write end. The pipe has a name because an anonymous one can't be read without blocking.
FileHandle CCheckerProcess::OpenPipe() {
    static std::atomic<unsigned> pipeCount;
    const std::wstring name = Format(L"\\\\.\\pipe\\Korvane_verify_%u_%u", ::GetCurrentProcessId(), ++pipeCount);
    pipe_.Reset(::CreateNamedPipeW(name.c_str(),
                                   PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE, 1, 0, kPipeBytes, 0, nullptr));
    LogAndThrowIf(!pipe_);

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    FileHandle writeEnd{::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr)};
    LogAndThrowIf(!writeEnd);
    return writeEnd;
}

void CCheckerProcess::StartRead() {
    read_ = {.hEvent = readDone_.Get()};
    reading_ = ::ReadFile(pipe_.Get(), buffer_.data(), buffer_.size(), nullptr, &read_) ||
               ::GetLastError() == ERROR_IO_PENDING;
    if (!reading_) {
        LogUnlessEndOfOutput();
        readDone_.Reset();
    }
}

}  // namespace Verification
