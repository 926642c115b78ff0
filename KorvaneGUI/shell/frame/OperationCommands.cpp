#include "KorvaneGUI/shell/frame/OperationCommands.h"

#include <functional>
#include <utility>

#include "KorvaneGUI/options/DefragParamsFromOptions.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/dialogs/UpgradedFileDialog.h"
#include "KorvaneGUI/shell/dialogs/UpgradedFolderDialog.h"
#include "KorvaneGUI/shell/frame/ChosenPaths.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/operations/TaskBinders.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/defrag/rules/FileRules.h"

using EKind = PendingOperation::EKind;
using EMethod = PendingOperation::EMethod;

namespace {

bool StartsWithDrive(const std::wstring& path) {
    return path.size() >= 2 && path[1] == L':';
}

std::vector<std::wstring> WithoutExcluded(std::vector<std::wstring> paths,
                                          const SAdditionalDefragParameters& parameters) {
    std::erase_if(paths, [&](const auto& path) { return CDefragmentation::IsFileExcluded(path, parameters); });
    return paths;
}

}  // namespace

COperationCommands::COperationCommands(CWindowRef frame, std::shared_ptr<CVolumeNavigator> navigator,
                                       const CFrameForms& forms, CScheduleDispatcher& dispatcher)
    : frame_(frame), navigator_(std::move(navigator)), forms_(forms), dispatcher_(dispatcher) {}

bool COperationCommands::OnCommand(int id, HWND control) {
    switch (id) {
    case ID_DRIVE_ANALYZE:
    case ID_BUTTON_ANALYZE:
        return Handle("CMainFrame::OnAnalyzeDrive", [&] { OnAnalyzeDrive(); });
    case ID_DRIVE_DEFRAG:
    case ID_BUTTON_FULL_DEFRAG:
    case ID_DRIVE_DEFRAG_CLASSIC:
        return Handle("CMainFrame::OnDefragDrive", [&] {
            OnDefragDrive(id == ID_DRIVE_DEFRAG_CLASSIC && !control ? EMethod::Classic : EMethod::SinglePass);
        });
    case ID_DRIVE_QUICK_DEFRAG:
    case ID_BUTTON_QUICK_DEFRAG:
        return Handle("CMainFrame::OnQuickDefragDrive", [&] { OnQuickDefragDrive(); });
    case ID_DRIVE_DEFRAG_FREE_SPACE:
    case ID_DRIVE_DEFRAG_FREE_SPACE_FRAGMENTING:
        return Handle("CMainFrame::OnDefragFreeSpace", [&] { OnDefragFreeSpace(id); });
    case ID_DRIVE_VERIFY:
        return Handle("CMainFrame::OnVerifyDrive", [&] { OnVerifyDrive(); });
    case ID_DEFRAG_FOLDER:
        return Handle("CMainFrame::OnDefragFolder", [&] { OnDefragFolder(); });
    case ID_DEFRAG_FILE:
        return Handle("CMainFrame::OnDefragFile", [&] { OnDefragFile(); });
    case ID_BUTTON_STOP:
        return Handle("CMainFrame::OnStopOperation", [&] { OnStopOperation(); });
    default:
        return false;
    }
}

// A failure is told under the name of the command's handler, which is what the log's readers look for.
bool COperationCommands::Handle(const char* handlerName, const std::function<void()>& handler) const {
    try {
        handler();
    } catch (const CAtlException& error) {
        ReportFailure(frame_, handlerName, IDS_EXCEPTION, error.Result());
    }
    return true;
}

void COperationCommands::OnStopOperation() {
    navigator_->GetDefragSchedule().AbortAll();
    navigator_->GetScheduler().Abort();
}

void COperationCommands::OnAnalyzeDrive() {
    navigator_->SelectCurrentVolumeSignal();
    if (const auto volume = navigator_->GetCurrentVolume())
        navigator_->ExecuteLongTask(MakeAnalyzeVolumeTask(volume));
}

void COperationCommands::OnVerifyDrive() {
    if (const auto volume = navigator_->GetCurrentVolume())
        navigator_->ExecuteLongTask(MakeVerifyVolumeTask(volume));
}

void COperationCommands::OnDefragDrive(EMethod method) {
    dispatcher_.Schedule({.kind = EKind::Defragment, .method = method}, forms_.GetSelectedVolumes());
}

void COperationCommands::OnQuickDefragDrive() {
    dispatcher_.Schedule({.kind = EKind::QuickDefrag}, forms_.GetSelectedVolumes());
}

// Works on the current drive alone, whatever is selected.
void COperationCommands::OnDefragFreeSpace(int command) {
    dispatcher_.Schedule({.kind = EKind::FreeSpace, .noFragmentation = command == ID_DRIVE_DEFRAG_FREE_SPACE}, {});
}

void COperationCommands::OnDefragFolder() {
    CUpgradedFolderDialog dialog(LoadText(IDS_SELECT_FOLDER_TO_DEFRAG), ManagedVolumesOnly());
    if (dialog.DoModal(frame_) != IDOK)
        return;
    const std::wstring folder = dialog.GetFolderPath();
    SelectVolumeOf(folder);
    SAdditionalDefragParameters parameters = GetDefragParamsFromOptions();
    std::vector<std::wstring> paths;
    if (IsFolderExcluded(folder, parameters))
        ShowMessage(frame_, IDS_FOLDER_EXCLUDED, IDS_FOLDER_EXCLUDED_CAPTION);
    else
        paths.push_back(folder);
    DefragPaths(std::move(paths), std::move(parameters.excludedTypes));
}

void COperationCommands::OnDefragFile() {
    CUpgradedFileDialog dialog(LoadText(IDS_SELECT_FILE_TO_DEFRAG), LoadText(IDS_ALL_FILES) + L" (*.*)\n*.*",
                               ManagedVolumesOnly());
    if (dialog.DoModal(frame_) != IDOK || dialog.GetSelectedPaths().empty())
        return;
    // One run works on one volume; its lock and its map belong to that drive alone.
    if (!AreOnOneDrive(dialog.GetSelectedPaths())) {
        ShowMessage(frame_, IDS_FILES_ON_SEVERAL_DRIVES, kNoCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    SelectVolumeOf(dialog.GetSelectedPaths().front());
    SAdditionalDefragParameters parameters = GetDefragParamsFromOptions();
    auto paths = WithoutExcluded(dialog.GetSelectedPaths(), parameters);
    if (paths.empty())
        ShowMessage(frame_, IDS_ALL_FILES_EXCLUDED, kNoCaption);
    DefragPaths(std::move(paths), std::move(parameters.excludedTypes));
}

FolderFilter COperationCommands::ManagedVolumesOnly() const {
    return [this](const std::wstring& path) { return StartsWithDrive(path) && navigator_->GetVolume(path.front()); };
}

void COperationCommands::SelectVolumeOf(const std::wstring& path) {
    if (StartsWithDrive(path))
        navigator_->SelectVolume(path.front());
}

void COperationCommands::DefragPaths(std::vector<std::wstring> paths, std::vector<SExcludedType> exclusions) {
    using namespace CDefragmentation;
    navigator_->ExecuteLongTask(MakeDefragFilesTask(navigator_->GetCurrentVolume(), std::move(paths), kEveryFolderLevel,
                                                    EWow64Redirection::Keep, std::move(exclusions)));
}
