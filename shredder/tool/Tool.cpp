#include "shredder/tool/Tool.h"

#include "WinKit/Format.h"
#include "WinKit/Module.h"
#include "shredder/Exception.h"

namespace {

constexpr wchar_t kToolName[] = L"vrd.exe";

// Backslashes count double before a quotation mark, the closing one included.
std::wstring Quote(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'"')
            quoted.append(backslashes + 1, L'\\');
        backslashes = character == L'\\' ? backslashes + 1 : 0;
        quoted += character;
    }
    return quoted.append(backslashes, L'\\') + L'"';
}

}  // namespace

std::wstring ShredArguments(int passes, const std::wstring& path) {
    return Format(L"-n %d -r %s", passes, Quote(path));
}

std::wstring WipeArguments(const std::wstring& root) {
    return L"-f " + root.substr(0, 2);
}

CTool::CTool() {
    runner_.SetInitialPriority(EPriority::Idle);
    runner_.SetDefaultErrorMode(true);
    runner_.KillOnDestroy = true;
    runner_.OnData = [this](std::string_view chunk) { ParseToolOutput(output_.Add(chunk)); };
    runner_.OnErrorData = [this](std::string_view chunk) { ParseToolOutput(errors_.Add(chunk)); };
    runner_.OnTerminated = [this](DWORD exitCode) { Finish(exitCode); };
}

void CTool::Start(const std::wstring& arguments) {
    failed_ = false;
    runner_.SetCommandline(Quote(GetModuleDirectory() + kToolName) + L' ' + arguments);
    try {
        runner_.Execute();
    } catch (const Exception& error) {
        Fail(Format(L"%s (%s)", error.message, kToolName));
        OnFinished(false);
    }
}

void CTool::Stop() {
    if (Active())
        runner_.Terminate(0);
}

void CTool::ParseToolOutput(const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines) {
        if (IsErrorLine(line))
            Fail(line);
        else if (const std::optional<int> percent = ParseProgressLine(line))
            OnProgress(*percent);
    }
}

void CTool::Fail(const std::wstring& line) {
    failed_ = true;
    Stop();
    OnError(line);
}

void CTool::Finish(DWORD exitCode) {
    ParseToolOutput(output_.Finish());
    ParseToolOutput(errors_.Finish());
    if (!runner_.Failure().empty())
        Fail(Format(L"%s (%s)", runner_.Failure(), kToolName));
    else if (exitCode != 0 && !failed_)
        Fail(Format(L"Error: %s ended with exit code 0x%X.", kToolName, exitCode));
    OnFinished(!failed_);
}
