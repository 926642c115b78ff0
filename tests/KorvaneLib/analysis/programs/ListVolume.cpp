// ListVolume D: analyses the drive, and prints its last status and then a line of UTF-8 for every item.

#include <cstdio>

#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "tests/support/Volumes.h"

namespace {

void PrintLine(const std::wstring& line) {
    std::puts(Narrow(line, CP_UTF8).c_str());
}

}  // namespace

int wmain(int, wchar_t** arguments) {
    const auto volume = MakeVolume(arguments[1][0]);
    CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false);
    PrintLine(volume->GetLastStatus()->GetText());

    const FileCollection& collection = volume->GetFileCollection();
    for (const FileCollection::Item& item : collection.Items()) {
        std::wstring line = Format(L"%s\t%d\t%I64d\t", item.GetFullPath(), item.isFolder, item.size);
        for (const FileCollection::Fragment& fragment : collection.FragmentsOf(item))
            line += Format(L" %I64d+%I64d", fragment.lcn, fragment.count);
        PrintLine(line);
    }
    return 0;
}
