#include "KorvaneGUI/filelists/GeneralFileListForm.h"

#include <windows.h>
#include <commdlg.h>
#include <olectl.h>

#include <optional>
#include <utility>

#include "KorvaneGUI/filelists/FileListExport.h"
#include "KorvaneGUI/options/DefragParamsFromOptions.h"
#include "KorvaneGUI/res/CommandIds.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/filelists/FileListIds.h"
#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/dialogs/ProgressDlg.h"
#include "KorvaneGUI/shell/frame/MessageBoxes.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/defrag/rules/ExclusionRules.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Error.h"
#include "WinKit/ui/DeviceContext.h"

namespace {

// Cancel is the only failure that the user already knows of.
void ReportDialogFailure(HWND owner, const char* logName) {
    const DWORD error = ::CommDlgExtendedError();
    if (error == 0)
        return;
    LOG_AS(logName, 1, L"The save dialog failed with code 0x%04x.", error);
    ShowMessage(owner, error == FNERR_BUFFERTOOSMALL ? IDS_SAVE_PATH_TOO_LONG : IDS_SAVE_DIALOG_FAILED, kNoCaption,
                MB_OK | MB_ICONERROR);
}

std::optional<std::wstring> AskWhereToSave(const char* logName) {
    const std::wstring filter = ReplaceNewlinesWithNul(LoadText(IDS_TEXT_FILES) + L" (*.txt)\n*.txt\n\n");
    const std::wstring extension = LoadText(IDS_TEXT_FILE_EXTENSION);
    std::wstring path = LoadText(IDS_FILE_LIST_FILE_NAME);
    path.resize(MAX_PATH);
    OPENFILENAMEW request{.lStructSize = sizeof(request),
                          .hwndOwner = ::GetActiveWindow(),
                          .lpstrFilter = filter.c_str(),
                          .lpstrFile = path.data(),
                          .nMaxFile = MAX_PATH,
                          .Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT,
                          .lpstrDefExt = extension.c_str()};
    if (!::GetSaveFileNameW(&request)) {
        ReportDialogFailure(request.hwndOwner, logName);
        return std::nullopt;
    }
    return path.c_str();
}

}  // namespace

FragmentedFiles DropExcludedRecords(FragmentedFiles records) {
    const CExclusionRules rules(GetDefragParamsFromOptions().excludedTypes);
    std::erase_if(records, [&](const auto& record) { return rules.Excludes(record->GetPath()); });
    return records;
}

CGeneralFileListForm::CGeneralFileListForm(int templateId, const std::string& viewName)
    : CDialog(templateId), logName_("CGeneralFileListForm<class " + viewName + '>') {}

void CGeneralFileListForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator, CProgressDlg& progressDlg) {
    navigator_ = std::move(navigator);
    progressDlg_ = &progressDlg;
}

void CGeneralFileListForm::OnInitDialog() {
    Anchor(IDC_FILE_LIST, kSizeX | kSizeY);
    listView_.SubclassWindow(Item(IDC_FILE_LIST));
}

void CGeneralFileListForm::SetBusy(bool busy) {
    busy_ = busy;
    listView_.EnableContextMenu(!busy);
    UpdateLockState();
}

void CGeneralFileListForm::UpdateLockState() {
    listView_.SetLocked(busy_ || listView_.GetRecords().empty());
}

MessageResult CGeneralFileListForm::OnMessage(const SMessage& message) {
    switch (message.id) {
    case WM_ERASEBKGND:
        CDCRef(reinterpret_cast<HDC>(message.wParam)).Fill(ClientRect(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        return TRUE;
    case WM_COMMAND:
    case OCM_COMMAND:  // from the Defragment button, by way of the frame
        return OnListCommand(message);
    case WM_DESTROY:
        connections_.Clear();
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

MessageResult CGeneralFileListForm::OnListCommand(const SMessage& message) {
    const int id = LOWORD(message.wParam);
    const int code = HIWORD(message.wParam);
    // Also a save command that is not carried out is logged.
    if (id == ID_SAVE_FILE_LIST) {
        LOG_AS(LogName("OnFileListSaveToTextFile").c_str(), 2, L"wNotifyCode: %d, wID: %d, hWndCtl: %d.", code, id,
               static_cast<int>(message.lParam));
    }
    if (message.lParam && code != 0)
        return kNotHandled;
    switch (id) {
    case ID_DEFRAG_HIGHLIGHTED:
        Defragment(listView_.GetSelectedRecords());
        return 0;
    case ID_DEFRAG_CHECKED:
        Defragment(listView_.GetCheckedRecords());
        return 0;
    case ID_CHECK_HIGHLIGHTED:
    case ID_UNCHECK_HIGHLIGHTED:
        listView_.SetChecked(listView_.GetSelectedRecords(), id == ID_CHECK_HIGHLIGHTED);
        return 0;
    case ID_SAVE_FILE_LIST:
        OnFileListSaveToTextFile();
        return 0;
    default:
        return kNotHandled;
    }
}

void CGeneralFileListForm::Defragment(const FragmentedFiles& records) {
    std::vector<std::wstring> paths;
    for (const auto& record : DropExcludedRecords(records))
        paths.push_back(record->GetPath());
    if (paths.empty())
        ShowMessage(TopLevel(), IDS_ALL_FILES_EXCLUDED, kNoCaption);
    else if (navigator_)
        SafeDefragFiles(std::move(paths));
}

void CGeneralFileListForm::SafeDefragFiles(std::vector<std::wstring> paths) {
    try {
        progressDlg_->DefragFiles(CProgressDlg::EScope::FilesOnly, std::move(paths));
    } catch (const CAtlException& error) {
        ReportFailure(TopLevel(), LogName("SafeDefragFiles").c_str(), IDS_EXCEPTION, error.Result());
    }
}

void CGeneralFileListForm::OnFileListSaveToTextFile() {
    try {
        if (const auto path = AskWhereToSave(LogName("OnFileListSaveToTextFile").c_str()))
            SaveFiles(*path);
    } catch (const CAtlException& error) {
        ReportFailure(TopLevel(), LogName("OnFileListSaveToTextFile").c_str(), IDS_EXCEPTION, error.Result());
    }
}

void CGeneralFileListForm::SaveFiles(const std::wstring& path) const {
    if (!navigator_) {
        LOG_AS(LogName("SaveFiles").c_str(), 1, L"volumeNavigator_ is not initialized.");
        return;
    }
    // The drive may have been pulled while the user was choosing the path.
    const auto volume = navigator_->GetCurrentVolume();
    ThrowIf(!volume, HRESULT_FROM_WIN32(ERROR_NOT_READY));
    LOG_AS(LogName("SaveFiles").c_str(), 2, L"Saving list of files to \"%s\".", path);
    FileListReportWriter(path, listView_.GetRecords(), volume->GetProperties()).Write();
}
