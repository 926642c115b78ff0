#pragma once

#include <memory>
#include <vector>

#include "KorvaneGUI/drivemap/forms/DriveMapWindows.h"
#include "KorvaneGUI/filelists/FileListForm.h"
#include "KorvaneGUI/filelists/SelectedBlocksFileListForm.h"
#include "KorvaneGUI/filelists/search/FileSearchTabForm.h"
#include "KorvaneGUI/shell/dialogs/ProgressDlg.h"
#include "KorvaneGUI/shell/dialogs/TaskBarProgressUpdater.h"
#include "KorvaneGUI/shell/drive/TabViewForm.h"
#include "KorvaneGUI/shell/drive/list/DriveListForm.h"
#include "KorvaneGUI/shell/drive/page/DriveOperationsForm.h"
#include "KorvaneGUI/shell/frame/FrameLayout.h"
#include "KorvaneGUI/shell/frame/PageModes.h"

// The forms in and around the frame, and what they have to know of each other.
class CFrameForms {
public:
    explicit CFrameForms(CFrameLayout& layout) : layout_(layout) {}

    void CreateChildWindows();
    void Initialize(HWND frame, std::shared_ptr<CVolumeNavigator> navigator);

    // Takes the commands that reach the frame but are a form's own. Returns whether this is one.
    bool OnCommand(int id);

    // Makes the Defragment button and the drive map follow the page that shows.
    void RefreshOperationUI();
    // For a status that has to show before a modal box keeps the navigator's signal from the forms.
    void ShowFinalStatus(wchar_t letter, const std::shared_ptr<IStatus>& status);
    void ShowTaskFinished();
    // The progress dialog goes along when the frame is dragged.
    void MoveProgressDialogBy(CSize offset) const;

    void RefreshFileList() { fileListForm_.RefreshList(); }
    void ApplyDriveMapSettings() { driveMap_.ApplyDriveMapSettings(); }
    void SaveFileListColumns() const { fileListForm_.SaveColumns(); }

    void FocusDriveList() const { driveListForm_.Focus(); }
    std::vector<std::shared_ptr<CVolume>> GetSelectedVolumes() const { return driveListForm_.GetSelectedVolumes(); }

private:
    // The Defragment button follows the list's selection and check marks.
    void Follow(CGeneralFileListForm& page);
    SActivePage GetActivePage() const;
    void KeepRoomForPages() const;

    CFrameLayout& layout_;
    std::shared_ptr<CVolumeNavigator> navigator_;
    CProgressDlg progressDlg_;
    CTaskBarProgressUpdater taskBarProgress_;
    CDriveListForm driveListForm_;
    CTabViewForm tabView_;
    CDriveOperationsForm driveOperationsForm_;
    CFileListForm fileListForm_;
    CSelectedBlocksFileListForm selectedBlocksForm_;
    CFileSearchTabForm searchForm_;
    CDriveMapWindows driveMap_;
    CConnections connections_;
};
