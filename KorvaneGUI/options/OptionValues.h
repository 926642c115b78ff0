#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/Public/Common/ExcludedType.h"
#include "KorvaneLib/defrag/DefragParameters.h"

// The working copy that the pages of the options sheet edit. The settings see none of it until it is stored.
struct SOptionValues {
    static SOptionValues FromSettings();
    void StoreInSettings() const;

    int language = 0;
    bool updateCheck = false;
    bool useIniFile = false;
    bool forceUseOfIniFile = false;  // Never stored.
    bool showFragmentedFolderEntries = false;
    bool showCleanupPrompt = false;
    bool cacheFileCollectionAfterDriveSwitch = false;

    bool moveLargeFilesToEndOfDrive = false;
    int minLargeFileSize = 0;  // In megabytes.
    std::wstring largeFilesCategories;
    std::wstring largeFilesExtensions;
    bool moveOnlySelectedLargeFileCategories = false;
    bool defragFreeSpaceMoveLargeFiles = false;

    SQuickDefragParameters quickDefrag;
    std::vector<SExcludedType> exclusions;
};
