#include "KorvaneGUI/options/DefragParamsFromOptions.h"

#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/defrag/FileCategory.h"
#include "WinKit/Text.h"

using namespace SettingsKeys;
using namespace SettingsValues;

namespace {

constexpr char kLogName[] = "GetDefragParamsFromOptions";
constexpr int64_t kNoSizeOfItsOwn = -1;

void SelectLargeFileTypes(SAdditionalDefragParameters& parameters) {
    parameters.selectedTypesOnly = true;
    LOG_AS(kLogName, 1, L"Moving selected types of files is enabled");
    const std::wstring categories = GetString(kLargeFilesCategories);
    const std::wstring extensions = GetString(kLargeFilesExtensions);
    LOG_AS(kLogName, 1, L"Categories string: %s", categories);
    LOG_AS(kLogName, 1, L"Extensions string: %s", extensions);

    std::wstring allMasks;
    for (const FileCategory& category : ParseFileCategories(categories, extensions)) {
        if (!category.enabled)
            continue;
        for (const std::wstring& mask : Split(category.masks, GetCategoryItemSeparator(), EEmptyPieces::Skip)) {
            AddLargeFileType(parameters, mask, kNoSizeOfItsOwn);
            allMasks += mask + L' ';
        }
    }
    LOG_AS(kLogName, 1, L"Defrag filtering enabled for extensions: %s", allMasks);
}

void MoveLargeFilesToEnd(SAdditionalDefragParameters& parameters) {
    LOG_AS(kLogName, 1, L"Moving large files to end fo drive is enabled");
    parameters.mode = EDefragMode::LargeFilesToEnd;
    parameters.largeFileMinSizeMB = GetInt(kMinLargeFileSize);
    LOG_AS(kLogName, 1, L"Minimum size of large file: %d", GetInt(kMinLargeFileSize));
    if (GetInt(kMoveOnlySelectedLargeFileCategories) != 0)
        SelectLargeFileTypes(parameters);
}

}  // namespace

SAdditionalDefragParameters GetDefragParamsFromOptions() {
    SAdditionalDefragParameters parameters;
    parameters.excludedTypes = GetExcludedTypes(kExcluded);
    if (GetInt(kMoveLargeFilesToEndOfDrive) != 0)
        MoveLargeFilesToEnd(parameters);
    parameters.moveLargeFilesInFreeSpacePass = GetInt(kDefragFreeSpaceMoveLargeFiles) > 0;
    parameters.quickDefrag = GetQuickDefragParameters(kQDOptionsPacked);
    return parameters;
}
