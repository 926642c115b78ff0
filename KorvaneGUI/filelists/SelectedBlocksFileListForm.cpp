#include "KorvaneGUI/filelists/SelectedBlocksFileListForm.h"

#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/res/filelists/FileListIds.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"

CSelectedBlocksFileListForm::CSelectedBlocksFileListForm() : CGeneralFileListForm(IDD_SELECTED_BLOCKS_FILE_LIST) {}

void CSelectedBlocksFileListForm::Initialize(std::shared_ptr<CVolumeNavigator> navigator, CProgressDlg& progressDlg) {
    CGeneralFileListForm::Initialize(std::move(navigator), progressDlg);
    if (navigator_) {
        connections_ +=
            navigator_->SelectedBlockFilesSignal.Connect([this](const auto& files) { OnSelectedBlockFiles(files); });
    }
}

void CSelectedBlocksFileListForm::OnSelectedBlockFiles(const FragmentedFiles& files) {
    if (files.empty())
        listView_.ShowMessage(LoadText(IDS_FILE_LIST_PENDING));
    else
        listView_.SetRecords(files);
}
