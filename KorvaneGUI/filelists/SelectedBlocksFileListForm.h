#pragma once

#include <memory>

#include "KorvaneGUI/filelists/GeneralFileListForm.h"

// The "Highlighted" page: the files in the block of the drive map that was clicked. Its list is never locked.
class CSelectedBlocksFileListForm : public CGeneralFileListForm {
public:
    CSelectedBlocksFileListForm();

    void Initialize(std::shared_ptr<CVolumeNavigator> navigator, CProgressDlg& progressDlg);

private:
    void OnSelectedBlockFiles(const FragmentedFiles& files);
};
