#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KorvaneGUI/filelists/view/FilesListView.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/Dialog.h"

class CProgressDlg;
class CVolumeNavigator;

// What every page with a list of files offers: checking, defragmenting and saving its rows. The page's template holds
// the list as IDC_FILE_LIST; filling it is the derived class's business.
class CGeneralFileListForm : public CDialog {
public:
    CFilesListViewImpl& GetListView() { return listView_; }
    const CFilesListViewImpl& GetListView() const { return listView_; }

protected:
    // The log tells the pages apart by the name of their list's class.
    explicit CGeneralFileListForm(int templateId, const std::string& viewName = "CFilesListViewImpl");

    void Initialize(std::shared_ptr<CVolumeNavigator> navigator, CProgressDlg& progressDlg);

    void OnInitDialog() override;
    MessageResult OnMessage(const SMessage& message) override;

    // While a long task runs the list is locked and has no context menu.
    void SetBusy(bool busy);
    // To be called after the rows have changed: an empty list is locked too.
    void UpdateLockState();

    CFilesListViewImpl listView_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    CConnections connections_;  // until the window is destroyed

private:
    MessageResult OnListCommand(const SMessage& message);
    void Defragment(const FragmentedFiles& records);
    void SafeDefragFiles(std::vector<std::wstring> paths);
    void OnFileListSaveToTextFile();
    void SaveFiles(const std::wstring& path) const;
    std::string LogName(const char* method) const { return logName_ + "::" + method; }

    const std::string logName_;
    CProgressDlg* progressDlg_ = nullptr;
    bool busy_ = false;
};

// Without the files that the options exclude from defragmentation.
FragmentedFiles DropExcludedRecords(FragmentedFiles records);
