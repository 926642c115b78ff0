#include "KorvaneLib/volume/VolumeUtils.h"

#include "KorvaneLib/Public/Common/ExcludedType.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

TEST_CASE("a drive is solid-state only when it says that it doesn't rotate") {
    for (const int rate : {Rig::SDevice::kSolidState, 7200, Rig::SDevice::kNoIdentity}) {
        const Rig::CMemoryDrive drive(L'D', {.device = {.rotationRate = rate}});
        CHECK(VolumeUtils::IsDriveSSD(L'D') == (rate == Rig::SDevice::kSolidState));
        CHECK(drive.OpenHandles() == 0);
    }
}

TEST_CASE("a drive is shown by its label, or else by its kind") {
    using VolumeUtils::GetVolumeDisplayName;
    CHECK(GetVolumeDisplayName({.letter = L'C', .driveType = DRIVE_FIXED}) == L"Local Disk (C:)");
    CHECK(GetVolumeDisplayName({.letter = L'E', .driveType = DRIVE_REMOVABLE}) == L"Removable Disk (E:)");
    CHECK(GetVolumeDisplayName({.letter = L'D', .label = L"100%2"}) == L"100%2 (D:)");
}

TEST_CASE("the paging and hibernation files are those in the volume's own root") {
    const auto volume = MakeVolume(L'C');
    for (const wchar_t* path : {L"c:\\PAGEFILE.SYS", L"C:\\hiberfil.sys"})
        CHECK(IsPagingOrHibernationFile(path, *volume));
    for (const wchar_t* path : {L"D:\\pagefile.sys", L"C:\\old\\pagefile.sys", L""})
        CHECK_FALSE(IsPagingOrHibernationFile(path, *volume));
}

TEST_CASE("an exclusion rule expands to one path mask for each of its masks") {
    using enum SExcludedType::EKind;
    using Masks = std::vector<std::wstring>;
    CHECK(BuildPathList({Folder, L"C:\\Temp", L"*.tmp||*.bak"}) == Masks{L"C:\\Temp\\*.tmp", L"C:\\Temp\\*.bak"});
    CHECK(BuildPathList({Folder, L"C:\\", L"*"}) == Masks{L"C:\\*"});
    CHECK(BuildPathList({FileTypes, {}, L"*.zip|*.rar"}) == Masks{L"*.zip", L"*.rar"});
    CHECK(BuildPathList({File, L"C:\\a", L"*"}).empty());
}
