#include "shredder/tool/Redirector.h"

#include <utility>

#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/Text.h"
#include "shredder/Exception.h"

namespace {

constexpr UINT kServeMessage = WM_APP;
constexpr DWORD kPollMilliseconds = 100;
constexpr DWORD kEndMilliseconds = 5000;

// By EPriority.
constexpr DWORD kPriorityClasses[] = {0, IDLE_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS,
                                      REALTIME_PRIORITY_CLASS};

void RaiseLastErrorIf(bool failed, const wchar_t* format, const wchar_t* pipeName = L"") {
    const DWORD error = ::GetLastError();
    if (failed)
        throw Exception{Format(format, pipeName) + std::to_wstring(error)};
}

DWORD BytesAvailable(HANDLE pipe) {
    DWORD bytes = 0;
    return ::PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr) ? bytes : 0;
}

void ReadPipe(HANDLE pipe, const wchar_t* name, const std::function<void(std::string_view)>& event) {
    std::string chunk(BytesAvailable(pipe), '\0');
    if (chunk.empty())
        return;
    DWORD read = 0;
    RaiseLastErrorIf(!::ReadFile(pipe, chunk.data(), chunk.size(), &read, nullptr), L"Error reading %s pipe : ", name);
    if (event)
        event({chunk.data(), read});
}

}  // namespace

TRedirectorThread::TRedirectorThread(HANDLE process, HANDLE output, HANDLE errors, CWindowRef receiver, UINT message)
    : thread_([=, this] {
          const HANDLE stopOrEnd[] = {stop_.Get(), process};
          const HANDLE stopOrResume[] = {stop_.Get(), resume_.Get()};
          while (!stop_.IsSet()) {
              const bool due = BytesAvailable(output) || BytesAvailable(errors) ||
                               ::WaitForMultipleObjects(2, stopOrEnd, FALSE, kPollMilliseconds) != WAIT_TIMEOUT;
              if (due)
                  ::WaitForMultipleObjects(2, stopOrResume, FALSE,
                                           receiver.Post(message) ? INFINITE : kPollMilliseconds);
          }
      }) {}

TRedirector::TRedirector() {
    Create({L"TRedirector"}, {.parent = HWND_MESSAGE, .style = 0});
}

TRedirector::~TRedirector() {
    if (Active() && KillOnDestroy)
        ::TerminateProcess(child_->process.Get(), 0);
}

void TRedirector::SetCommandline(const std::wstring& commandline) {
    RefuseChangeWhileActive(!EqualsNoCase(commandline, commandline_), L"Commandline");
    commandline_ = commandline;
}

void TRedirector::SetDefaultErrorMode(bool defaultErrorMode) {
    RefuseChangeWhileActive(defaultErrorMode != defaultErrorMode_, L"DefaultErrorMode");
    defaultErrorMode_ = defaultErrorMode;
}

void TRedirector::SetInitialPriority(EPriority priority) {
    RefuseChangeWhileActive(priority != priority_, L"InititalPriority");
    priority_ = priority;
}

void TRedirector::RefuseChangeWhileActive(bool changes, const wchar_t* property) const {
    if (changes && Active())
        throw Exception{Format(L"Cannot change %s while process is active", property)};
}

void TRedirector::Execute() {
    if (Active())
        throw Exception{L"Process is already active"};
    if (Trim(commandline_).empty())
        throw Exception{L"No commandline to run"};
    failure_.clear();
    SChild child = CreatePipes();
    const KernelHandle firstThread = StartProcess(child);
    try {
        thread_.emplace(child.process.Get(), child.output.ours.Get(), child.errors.ours.Get(), handle_, kServeMessage);
    } catch (const CAtlException& error) {
        ::TerminateProcess(child.process.Get(), 0);
        throw Exception{Format(L"Error creating thread : %d", HRESULT_CODE(error.Result()))};
    }
    child_ = std::move(child);
    ::ResumeThread(firstThread.Get());
}

void TRedirector::Terminate(UINT exitCode) {
    if (!Active())
        throw Exception{L"Cannot Terminate an inactive process"};
    ::TerminateProcess(child_->process.Get(), exitCode);
}

TRedirector::SChild TRedirector::CreatePipes() {
    // Only the child's end is made inheritable.
    const auto create = [](KernelHandle& reader, KernelHandle& writer, KernelHandle& childs, const wchar_t* name) {
        RaiseLastErrorIf(!::CreatePipe(reader.Put(), writer.Put(), nullptr, 0), L"Error on %s pipe creation : ", name);
        const KernelHandle original = std::move(childs);
        const HANDLE self = ::GetCurrentProcess();
        RaiseLastErrorIf(!::DuplicateHandle(self, original.Get(), self, childs.Put(), 0, TRUE, DUPLICATE_SAME_ACCESS),
                         L"Error on %s pipe duplication : ", name);
    };
    SChild child;
    create(child.input.childs, child.input.ours, child.input.childs, L"STDIN");
    create(child.output.ours, child.output.childs, child.output.childs, L"STDOUT");
    create(child.errors.ours, child.errors.childs, child.errors.childs, L"STDERR");
    return child;
}

KernelHandle TRedirector::StartProcess(SChild& child) const {
    STARTUPINFOW startup{.cb = sizeof startup,
                         .dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW,
                         .wShowWindow = SW_HIDE,
                         .hStdInput = child.input.childs.Get(),
                         .hStdOutput = child.output.childs.Get(),
                         .hStdError = child.errors.childs.Get()};
    const DWORD flags = kPriorityClasses[static_cast<int>(priority_)] | CREATE_SUSPENDED |
                        (defaultErrorMode_ ? CREATE_DEFAULT_ERROR_MODE : 0);
    std::wstring commandline = commandline_;
    PROCESS_INFORMATION started;
    RaiseLastErrorIf(!::CreateProcessW(nullptr, commandline.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                       &startup, &started),
                     L"Error creating process : ");
    child.process = KernelHandle{started.hProcess};
    return KernelHandle{started.hThread};
}

MessageResult TRedirector::OnMessage(const SMessage& message) {
    if (message.id != kServeMessage)
        return kNotHandled;
    if (Active())
        Serve();
    return 0;
}

void TRedirector::Serve() {
    // Asked before reading: what a child has written by the time it ends is all in the pipes.
    const bool ended = ::WaitForSingleObject(child_->process.Get(), 0) == WAIT_OBJECT_0;
    try {
        ReadPipe(child_->output.ours.Get(), L"STDOUT", OnData);
        ReadPipe(child_->errors.ours.Get(), L"STDERR", OnErrorData);
    } catch (const Exception& error) {
        return Abandon(error.message);
    }
    if (ended)
        ProcessTerminated();
    else
        thread_->Resume();
}

// A child whose output can't be read any more would run unseen and keep the runner active for good.
void TRedirector::Abandon(const std::wstring& failure) {
    failure_ = failure;
    ::TerminateProcess(child_->process.Get(), 0);
    ::WaitForSingleObject(child_->process.Get(), kEndMilliseconds);
    ProcessTerminated();
}

void TRedirector::ProcessTerminated() {
    thread_.reset();
    const ScopeExit becomeIdle{[this] { child_.reset(); }};
    DWORD exitCode = STILL_ACTIVE;
    ::GetExitCodeProcess(child_->process.Get(), &exitCode);
    if (OnTerminated)
        OnTerminated(exitCode);
}
