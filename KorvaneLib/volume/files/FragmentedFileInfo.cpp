#include "KorvaneLib/volume/files/FragmentedFileInfo.h"

#include <utility>

#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/res/StringIds.h"

CFragmentedFileInfo::CFragmentedFileInfo(std::wstring path, int64_t size, int64_t fragments, SRowFlags flags)
    : path_(std::move(path)),
      size_(size),
      fragments_(fragments),
      nameStart_(static_cast<uint32_t>(path_.rfind(L'\\') + 1)),
      flags_(flags) {}

std::wstring CFragmentedFileInfo::GetName() const {
    return flags_.folderEntry ? LoadText(IDS_FOLDER_ENTRY) : path_.substr(nameStart_);
}

std::wstring CFragmentedFileInfo::GetFolder() const {
    return flags_.folderEntry && nameStart_ > 0 ? path_ : path_.substr(0, nameStart_);
}
