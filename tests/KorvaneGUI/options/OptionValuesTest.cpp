#include "KorvaneGUI/options/OptionValues.h"

#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "tests/KorvaneGUI/shell/CleanSettings.h"
#include "tests/support/Test.h"

using namespace SettingsKeys;
using namespace SettingsValues;

TEST_CASE_FIXTURE(CCleanSettings, "the options sheet writes back every switch as it was read, whatever its number") {
    const IntKey switches[] = {kUpdateCheck,
                               kShowFragmentedFolderEntries,
                               kShowCleanupPrompt,
                               kCacheFileCollectionAfterDriveSwitch,
                               kMoveLargeFilesToEndOfDrive,
                               kMoveOnlySelectedLargeFileCategories,
                               kDefragFreeSpaceMoveLargeFiles};
    for (const int stored : {-1, 2, 0, 1}) {
        CAPTURE(stored);
        for (const IntKey& key : switches)
            SetInt(key, stored);
        SOptionValues::FromSettings().StoreInSettings();
        for (const IntKey& key : switches) {
            CAPTURE(std::wstring{key.name});
            CHECK(GetInt(key) == stored);
        }
    }
}
