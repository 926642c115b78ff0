#pragma once

#include <map>
#include <memory>

#include "KorvaneGUI/filelists/GeneralFileListForm.h"

class IStatus;

// The page with the current volume's fragmented files. It fills up while the volume is analysed.
class CFileListForm : public CGeneralFileListForm {
public:
    CFileListForm();

    void Initialize(std::shared_ptr<CVolumeNavigator> navigator, CProgressDlg& progressDlg);

    // Takes the rows from the volume again, as after a change of the exclusions.
    void RefreshList();
    void SaveColumns() const;

private:
    MessageResult OnMessage(const SMessage& message) override;

    void ConnectToNavigator();
    void OnVolumeChanged(wchar_t letter, wchar_t previousLetter);
    void OnFragmentedFilesUpdated(const FragmentedFiles& batch);
    void OnFragmentedFilesCleared();
    void OnOperationStatus(const IStatus& status);
    void OnLongTaskFinished();
    void OnSelectionChanged();
    void AddWaitingRecords();

    std::map<wchar_t, ListViewState> viewStates_;
    // Every merge moves all the rows, so the batches of a moment are merged as one.
    FragmentedFiles waiting_;
};
