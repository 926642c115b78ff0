#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shredder/tool/Redirector.h"
#include "shredder/tool/ToolOutput.h"

std::wstring ShredArguments(int passes, const std::wstring& path);
std::wstring WipeArguments(const std::wstring& root);

// The console tool, vrd.exe, at idle priority. It is killed at its first error line, and when this object goes.
class CTool {
public:
    std::function<void(int percent)> OnProgress;
    // The tool's own error lines, or one about its not starting or ending badly.
    std::function<void(const std::wstring& line)> OnError;
    // Comes once for each Start, even from within it. The next Start has to wait until this has returned.
    std::function<void(bool succeeded)> OnFinished;

    CTool();

    bool Active() const { return runner_.Active(); }
    void Start(const std::wstring& arguments);
    void Stop();

private:
    void ParseToolOutput(const std::vector<std::wstring>& lines);
    void Fail(const std::wstring& line);
    void Finish(DWORD exitCode);

    CLineSplitter output_;
    CLineSplitter errors_;
    bool failed_ = false;
    TRedirector runner_;
};
