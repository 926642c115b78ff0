#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/Public/Common/ExcludedType.h"
#include "KorvaneLib/defrag/DefragParameters.h"

// The working copy that the pages of the options sheet edit. The settings see none of it until it is stored.
// The switches stay numbers as they were stored, so that one the user leaves alone is written back unchanged, even
// when some other program stored a number other than 0 or 1 there.
struct SOptionValues {
    static SOptionValues FromSettings();
    void StoreInSettings() const;

    int language = 0;
    int updateCheck = 0;
    bool useIniFile = false;
    bool forceUseOfIniFile = false;  // Never stored.
    int showFragmentedFolderEntries = 0;
    int showCleanupPrompt = 0;
    int cacheFileCollectionAfterDriveSwitch = 0;

    int moveLargeFilesToEndOfDrive = 0;
    int minLargeFileSize = 0;  // In megabytes.
    std::wstring largeFilesCategories;
    std::wstring largeFilesExtensions;
    int moveOnlySelectedLargeFileCategories = 0;
    int defragFreeSpaceMoveLargeFiles = 0;

    SQuickDefragParameters quickDefrag;
    std::vector<SExcludedType> exclusions;
};
