#include "KorvaneGUI/drivemap/model/FragmentedFileInfoAdapter.h"

#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/res/StringIds.h"
#include "KorvaneLib/volume/VolumeDevice.h"

std::wstring CFragmentedFileInfoAdapter::GetName() const {
    return IsFolderEntry() ? LoadText(IDS_FOLDER_ENTRY) : std::wstring{item_->name};
}

std::wstring CFragmentedFileInfoAdapter::GetPath() const {
    return GetDrivePath(letter_) + item_->GetFullPath();
}

std::wstring CFragmentedFileInfoAdapter::GetFolder() const {
    const std::wstring path = GetPath();
    return IsFolderEntry() ? path : path.substr(0, path.size() - item_->name.size());
}
