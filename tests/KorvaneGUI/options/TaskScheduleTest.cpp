#include "KorvaneGUI/options/schedule/TaskSchedule.h"

#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/volume/VolumeManagerBase.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

namespace {

std::wstring LettersOf(CTaskSchedule& schedule) {
    std::wstring letters;
    for (int index = 0; schedule.SelectTask(index); ++index)
        letters += schedule.GetTaskVolumeId(index);
    return letters;
}

}  // namespace

TEST_CASE("every drive but a floppy has an entry, which keeps its edits while others go") {
    using Device = Rig::SDevice;
    const Rig::CMemoryDrive floppy(L'A', {.device = {.type = Device::kRemovable, .floppy = true}});
    const Rig::CMemoryDrive stick(L'D', {.device = {.type = Device::kRemovable}});
    const Rig::CMemoryDrive disk(L'E', {});
    const auto manager = std::make_shared<CVolumeManagerBase>();
    manager->RebuildVolumesMap(kAllDrives, 0);
    const auto marshaler = std::make_shared<CMessageMethodMarshaler>();
    const auto navigator = std::make_shared<CVolumeNavigator>();
    navigator->Initialize(MakeDispatcher(marshaler), manager);

    CTaskSchedule schedule(navigator);
    schedule.RefreshVolumesData();
    REQUIRE(LettersOf(schedule) == L"CDE");
    CHECK(schedule.GetSystemVolumeIndex() == 0);
    for (const int bad : {-1, 3}) {
        CHECK_FALSE(schedule.SelectTask(bad));
        CHECK(schedule.GetTaskVolumeId(bad) == L' ');
    }

    schedule.SelectTask(2);
    schedule.SetEnabled(true);
    manager->RebuildVolumesMap(0, DriveMask{1} << (L'D' - L'A'));
    CHECK(schedule.GetTaskString(1) == L"(D:)");
    schedule.RefreshVolumesData();
    CHECK(LettersOf(schedule) == L"CE");
    CHECK(schedule.IsEnabled());
}
