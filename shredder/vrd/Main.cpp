#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "WinKit/Arguments.h"
#include "WinKit/FullPath.h"
#include "WinKit/Text.h"
#include "shredder/vrd/Passes.h"
#include "shredder/vrd/Report.h"
#include "shredder/vrd/ShredJob.h"
#include "shredder/vrd/WipeJob.h"

namespace {

enum EExitCode { kSucceeded, kFailed, kBadArguments };

constexpr wchar_t kUsage[] =
    L"Error: the arguments are not understood.\r\n"
    L"Usage: vrd -n PASSES -r \"PATH\"   shreds a file or folder, in 1 to 10 passes\r\n"
    L"       vrd -f C:                 wipes the free space of a drive\r\n";

std::optional<int> ParsePasses(const std::wstring& text) {
    for (int passes = kMinPasses; passes <= kMaxPasses; ++passes) {
        if (text == std::to_wstring(passes))
            return passes;
    }
    return std::nullopt;
}

bool IsDrive(const std::wstring& text) {
    return text.size() == 2 && ToUpper(text[0]) >= L'A' && ToUpper(text[0]) <= L'Z' && text[1] == L':';
}

// The job's error lines; nothing when the arguments name no job.
std::optional<std::wstring> RunJob(const std::vector<std::wstring>& arguments) {
    if (arguments.size() == 2 && arguments[0] == L"-f" && IsDrive(arguments[1]))
        return WipeFreeSpace(arguments[1][0]);
    if (arguments.size() == 4 && arguments[0] == L"-n" && arguments[2] == L"-r") {
        const std::optional<int> passes = ParsePasses(arguments[1]);
        const std::optional<SLiteralPath> target = SLiteralPath::Resolve(arguments[3], GetFullPath(L"."));
        if (passes && target)
            return CShredJob(*target, *passes).Run();
    }
    return std::nullopt;
}

}  // namespace

int wmain() {
    // Nobody could answer a box about a missing disk or a crash.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    const std::optional<std::wstring> errors = RunJob(GetArguments());
    if (errors && errors->empty())
        return kSucceeded;
    // Last and in one piece, because the shredder kills this process at the first of them.
    WriteOutput(errors.value_or(kUsage));
    return errors ? kFailed : kBadArguments;
}
