// ListVolume D [full]: analyses the drive, and prints its last status and then a line of UTF-8 for every item. An
// analysis that throws prints "error: " and its HRESULT first.
// With "full", folders are rows too, a line holds every value of the item and of its fragments, and the fragmented-file
// rows follow.

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "tests/support/Volumes.h"

namespace {

void PrintLine(const std::wstring& line) {
    std::puts(Narrow(line, CP_UTF8).c_str());
}

void PrintItems(const FileCollection& collection) {
    for (const FileCollection::Item& item : collection.Items()) {
        std::wstring line = Format(L"%s\t%d\t%I64d\t", item.GetFullPath(), item.isFolder, item.size);
        for (const FileCollection::Fragment& fragment : collection.FragmentsOf(item))
            line += Format(L" %I64d+%I64d", fragment.lcn, fragment.count);
        PrintLine(line);
    }
}

void PrintEverything(const CVolume& volume) {
    const FileCollection& collection = volume.GetFileCollection();
    for (const FileCollection::Item& item : collection.Items()) {
        std::wstring line = Format(L"%s\t%d\t%I64d\t%I64d\t%I64d\t%d\t", item.GetFullPath(), item.isFolder, item.size,
                                   item.virtualClusters, item.allocatedClusters, item.fragmentCount);
        for (const FileCollection::Fragment& fragment : collection.FragmentsOf(item))
            line +=
                Format(L" %I64d+%I64d@%I64d/%I64d", fragment.lcn, fragment.count, fragment.vcn, fragment.virtualLength);
        PrintLine(line);
    }
    PrintLine(Format(L"fragments by cluster: %I64d", static_cast<int64_t>(collection.ByLcn().size())));
    for (const auto& row : volume.GetFragmentedFiles()) {
        PrintLine(Format(L"row\t%s\t%I64d\t%I64d\t%d\t%d", row->GetPath(), row->GetSize(), row->GetFragments(),
                         row->IsChecked(), row->IsFolderEntry()));
    }
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const auto asked = [&](std::wstring_view option) {
        return std::ranges::find(arguments + 2, arguments + count, option) != arguments + count;
    };
    const bool full = asked(L"full");
    if (asked(L"log"))
        Logger::InstallCrashHandler(1, false);
    const auto volume = MakeVolume(arguments[1][0]);
    double progress = 0;
    volume->StatusChangedSignal.Connect([&](const StatusPtr& status) {
        if (status->GetState() == EOperationState::Running)
            progress = std::max(progress, status->GetProgress());
    });
    try {
        CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, full);
    } catch (const CAtlException& failure) {
        PrintLine(Format(L"error: 0x%08x", failure.Result()));
    }
    if (asked(L"progress"))
        PrintLine(Format(L"progress: %.4f", progress));
    PrintLine(volume->GetLastStatus()->GetText());
    if (full)
        PrintEverything(*volume);
    else
        PrintItems(volume->GetFileCollection());
    return 0;
}
