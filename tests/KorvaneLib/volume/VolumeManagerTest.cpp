#include "KorvaneLib/volume/VolumeManager.h"

#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Event.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

namespace {

constexpr DWORD kPatience = 60'000;

constexpr DriveMask MaskOf(wchar_t letter) {
    return DriveMask{1} << (letter - L'A');
}

void SendDeviceChange(CVolumeManager& manager, WPARAM event, wchar_t letter) {
    const DEV_BROADCAST_VOLUME drives{.dbcv_devicetype = DBT_DEVTYP_VOLUME, .dbcv_unitmask = MaskOf(letter)};
    manager.OnDeviceChange(event, reinterpret_cast<const DEV_BROADCAST_HDR*>(&drives));
}

}  // namespace

TEST_CASE("local drives are listed with their details, floppies without, and others not at all") {
    using Device = Rig::SDevice;
    const Rig::CMemoryDrive fixed(L'D', {.clusters = 1000, .reserved = {{0, 400}}, .label = L"Data"});
    const Rig::CMemoryDrive stick(L'E', {.device = {.type = Device::kRemovable}});
    const Rig::CMemoryDrive floppy(L'F', {.device = {.type = Device::kRemovable, .floppy = true}});
    const Rig::CMemoryDrive remote(L'G', {.device = {.type = Device::kRemote}});
    const Rig::CMemoryDrive substituted(L'H', {.device = {.substituted = true}});
    CVolumeManagerBase manager;
    manager.RebuildVolumesMap(kAllDrives, 0);

    CHECK(manager.GetVolume(L'd')->GetProperties() ==
          SVolumeProperties{L'D', DRIVE_FIXED, L"NTFS", 1000 * 4096, 600 * 4096, L"Data"});
    CHECK(manager.GetVolume(L'E')->GetProperties().size > 0);
    CHECK(manager.GetVolume(L'F')->GetProperties().size == 0);
    for (const wchar_t letter : {L'G', L'H', L'I'})
        CHECK_FALSE(manager.GetVolumes().contains(letter));
}

TEST_CASE("a card that arrives in a known reader refreshes that volume, file system included") {
    const Rig::CMemoryDrive reader(L'D', {.device = {.type = Rig::SDevice::kRemovable}});
    CVolumeManagerBase manager;
    int added = 0;
    manager.VolumeAddedSignal.Connect([&](wchar_t, const auto&) { ++added; });
    reader.Fail({.times = Rig::kForever, .error = ERROR_NOT_READY});
    manager.RebuildVolumesMap(MaskOf(L'D'), 0);
    const auto volume = manager.GetVolume(L'D');
    CHECK(volume->GetProperties().fileSystem == L"");

    reader.Fail({.times = 0});
    manager.RebuildVolumesMap(MaskOf(L'D'), 0);
    CHECK(volume->GetProperties().fileSystem == L"NTFS");
    CHECK(added == 1);
}

TEST_CASE("the window's manager opens a drive that arrives, follows its free space and lets go when it leaves") {
    const CEvent added(EReset::Auto), removed(EReset::Auto), changed(EReset::Auto);
    CVolumeManager manager;
    manager.Initialize();
    const auto setForD = [](const CEvent& event) {
        return [&event](wchar_t letter, const auto&) {
            if (letter == L'D')
                event.Set();
        };
    };
    manager.VolumeAddedSignal.Connect(setForD(added));
    manager.VolumeRemovedSignal.Connect(setForD(removed));

    const Rig::CMemoryDrive drive(L'D', {.clusters = 1000});
    SendDeviceChange(manager, DBT_DEVICEARRIVAL, L'D');
    REQUIRE(added.Wait(kPatience));
    CHECK(manager.GetVolume(L'D')->IsInitialized());

    manager.GetVolume(L'D')->PropertiesChangedSignal.Connect([&] { changed.Set(); });
    for (const int files : {1, 2}) {
        drive.Add({std::to_wstring(files), {{100 * files, 10}}});
        REQUIRE(changed.Wait(kPatience));
        CHECK(manager.GetVolume(L'D')->GetProperties().freeBytes == (1000 - 10 * files) * 4096);
    }

    SendDeviceChange(manager, DBT_DEVICEREMOVECOMPLETE, L'D');
    REQUIRE(removed.Wait(kPatience));
    CHECK_FALSE(manager.GetVolume(L'D'));
    manager.Shutdown();
    CHECK(drive.OpenHandles() == 0);
}
