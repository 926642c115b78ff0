#include "KorvaneCmd/Modes.h"

#include <memory>
#include <utility>

#include "KorvaneCmd/Items.h"
#include "KorvaneCmd/PrepareDefragException.h"
#include "KorvaneLib/Public/Common/system/System.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/defrag/Defragmentation.h"
#include "KorvaneLib/defrag/move/FileLeftInPieces.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/FragmentedPercent.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeManagerBase.h"
#include "WinKit/Console.h"

namespace {

VolumesMap FindVolumes() {
    CVolumeManagerBase manager;
    manager.Initialize();
    manager.RebuildVolumesMap(kAllDrives, 0);
    return manager.GetVolumes();
}

void PrintStatusLine(const StatusPtr& status) {
    static std::wstring lastLine;
    if (std::wstring line = status->GetText(); line != lastLine) {
        Print(L"%s\n", line);
        lastLine = std::move(line);
    }
}

// The volume prints its status from now on. There is no letter when "/fs" stands alone.
std::shared_ptr<CVolume> TakeVolume(wchar_t letter) {
    const auto volume = FindVolumes()[ToUpper(letter)];
    if (!volume) {
        throw PrepareDefragException{HRESULT_FROM_WIN32(ERROR_INVALID_DRIVE),
                                     Format(L"ERROR: Invalid drive %c:!\n", letter ? letter : L'?')};
    }
    volume->StatusChangedSignal.Connect(PrintStatusLine);
    return volume;
}

std::shared_ptr<CVolume> PrepareDefrag(wchar_t letter, _SExecutionContext& context) {
    const auto volume = TakeVolume(letter);
    const Wow64FsRedirectorDisabler realSystemFolders;
    CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context, true);
    if (volume->IsAnalyzed())
        Print(L"%.0f%% of the drive is fragmented\n",
              GetFragmentedPercent(volume->GetFragmentationStats().bytes, volume->GetProperties()));
    return volume;
}

bool DefragDrive(const CommandLineOptions& options, _SExecutionContext& context) {
    const auto volume = PrepareDefrag(options.drive, context);
    Print(L"Defragmenting drive %c:\n", volume->GetLetter());
    return CDefragmentation::DefragVolumeSinglePass(volume, context, options.parameters,
                                                    {.analyzeFirst = !volume->IsAnalyzed(), .listFolderEntries = true});
}

bool DefragDriveFreeSpace(const CommandLineOptions& options, _SExecutionContext& context) {
    using CDefragmentation::ESplitFragments;
    const auto volume = PrepareDefrag(options.drive, context);
    Print(L"Defrag freespace on drive %c:\n", volume->GetLetter());
    const auto split = options.workMode == CommandLineMode::FreeSpace ? ESplitFragments::No : ESplitFragments::Yes;
    return CDefragmentation::DefragFreeSpaceFast(volume, context, split, options.parameters,
                                                 {.analyzeFirst = !volume->IsAnalyzed()});
}

bool DefragItems(const CommandLineOptions& options, _SExecutionContext& context) {
    Print(L"Preparing for processing:\n");
    const auto paths = std::make_shared<const std::vector<std::wstring>>(CollectItems(options.items));
    const auto volume = TakeVolume(paths->back().front());
    Print(L"Defragmenting files on drive %c:\n", volume->GetLetter());
    return CDefragmentation::DefragFiles(volume, paths, options.recurse ? CDefragmentation::kEveryFolderLevel : 1,
                                         CDefragmentation::EWow64Redirection::Disable, context);
}

bool Defrag(const CommandLineOptions& options) {
    _SExecutionContext context;  // Nothing pauses or stops this program; it can only be ended.
    switch (options.workMode) {
    case CommandLineMode::DefragDrive:
        return DefragDrive(options, context);
    case CommandLineMode::DefragItems:
        return DefragItems(options, context);
    default:
        return DefragDriveFreeSpace(options, context);
    }
}

void OnFinishDefrag() {
    Print(L"Shutting down...\n");
    PowerOffSystem("OnFinishDefrag");
}

const wchar_t* DriveTypeText(UINT driveType) {
    if (driveType == DRIVE_FIXED)
        return L"Fixed    ";
    return driveType == DRIVE_REMOVABLE ? L"Removable" : L"Other";
}

void ListDrives() {
    const VolumesMap volumes = FindVolumes();
    Print(L"Supported drives:\n\n");
    Print(L"Drive   Type      FS                Size          Free\n");
    for (const auto& [letter, volume] : volumes) {
        const SVolumeProperties drive = volume->GetProperties();
        Print(L"%c       %s %-8s%14I64d%14I64d\n", letter, DriveTypeText(drive.driveType), drive.fileSystem, drive.size,
              drive.freeBytes);
    }
}

}  // namespace

HRESULT RunMode(const CommandLineOptions& options) {
    if (options.workMode == CommandLineMode::ListDrives) {
        ListDrives();
        return S_OK;
    }
    try {
        const bool succeeded = Defrag(options);
        Print(L"Finish\n");
        if (options.shutdownAfter)
            OnFinishDefrag();
        return succeeded ? S_OK : E_FAIL;
    } catch (const PrepareDefragException& failure) {
        Print(L"%s", failure.line);
        return failure.exitCode;
    } catch (const CFileLeftInPieces& failure) {
        Print(L"ERROR: File \"%s\" is left in more pieces than it had.\n", failure.Path());
        throw;
    }
}
