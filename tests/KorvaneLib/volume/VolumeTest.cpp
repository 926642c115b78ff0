#include "KorvaneLib/volume/Volume.h"

#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Error.h"
#include "WinKit/Event.h"
#include "WinKit/Thread.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

std::shared_ptr<IFragmentedFileInfo> Row(const wchar_t* path, int64_t size, int64_t fragments) {
    return std::make_shared<CFragmentedFileInfo>(path, size, fragments);
}

}  // namespace

TEST_CASE("a volume is opened once, and announces its map when it can be drawn") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 1000, .mftZone = {900, 500}, .reserved = {{0, 30}}});
    const auto volume = MakeVolume(L'd');
    bool announced = false;
    volume->VolumeMapChangedSignal.Connect(
        [&](int64_t first, int64_t last) { announced = volume->IsInitialized() && first == 0 && last == 999; });

    volume->Initialize();
    CHECK(announced);
    CHECK(volume->GetLetter() == L'D');
    CHECK(volume->GetUsedClusters() == 30);
    CHECK(volume->GetMftZone() == SClusterRange{900, 1000});

    const int64_t calls = drive.Calls(Rig::ECall::Any);
    volume->Initialize();
    CHECK(drive.Calls(Rig::ECall::Any) == calls);
}

TEST_CASE("a first initialisation doesn't wait for an operation that holds the volume") {
    constexpr DWORD kPatience = 60'000;
    const Rig::CMemoryDrive drive(L'D', {.clusters = 1000});
    const auto volume = MakeVolume(L'D');
    const CEvent held{EReset::Manual};
    const CEvent release{EReset::Manual};
    const CThread operation{[&] {
        const std::lock_guard lock(volume->OperationLock());
        held.Set();
        release.Wait();
    }};
    held.Wait();
    const CThread window{[&] { volume->Initialize(); }};
    const bool returned = ::WaitForSingleObject(window.Get(), kPatience) == WAIT_OBJECT_0;
    release.Set();
    CHECK(returned);
}

TEST_CASE("a volume that fails to open throws, keeps no handle, and can be tried again") {
    const Rig::SFailure failures[] = {
        {Rig::ECall::Info}, {Rig::ECall::OpenVolume}, {Rig::ECall::Bitmap, 1}, {Rig::ECall::Bitmap, 2}};
    for (const Rig::SFailure& failure : failures) {
        const Rig::CMemoryDrive drive(L'D', {.fileSystem = Rig::EFileSystem::Fat});
        const auto volume = MakeVolume(L'D');
        drive.Fail(failure);
        CHECK_THROWS_AS(volume->Initialize(), CAtlException);
        CHECK_FALSE(volume->IsInitialized());
        CHECK(drive.OpenHandles() == 0);

        volume->Initialize();
        CHECK(volume->IsFat());
        CHECK(volume->GetMftZone().IsEmpty());
    }
}

TEST_CASE("a failed reload says so and keeps the count of used clusters") {
    const Rig::CMemoryDrive drive(L'D', {.reserved = {{0, 30}}});
    const auto volume = OpenVolume(L'D');
    drive.Fail({Rig::ECall::Bitmap});
    CHECK(volume->ReloadMap() == HRESULT_FROM_WIN32(ERROR_IO_DEVICE));
    CHECK(volume->GetUsedClusters() == 30);
}

TEST_CASE("the analysis is forgotten only while no operation runs") {
    const Rig::CMemoryDrive drive(L'D', {});
    const auto volume = OpenVolume(L'D');
    volume->GetFileCollection().AddFile({}, nullptr);
    volume->UpdateFragmentedFiles({Row(L"D:\\a", 1, 2)});
    volume->SetAnalyzed(true);
    {
        const std::lock_guard operation(volume->OperationLock());
        CThread([&] {
            volume->Initialize();
            volume->ResetAnalysis();
        }).Join();
    }
    CHECK(volume->IsAnalyzed());
    CHECK(volume->GetFileCollection().Items().size() == 1);

    CHECK(volume->ResetAnalysis() == S_OK);
    CHECK_FALSE(volume->IsAnalyzed());
    CHECK(volume->GetFileCollection().Items().empty());
    CHECK(volume->GetFragmentedFiles().empty());
}

TEST_CASE("the totals follow the listed files, which are known by their path in any case") {
    const auto volume = MakeVolume(L'D');
    FileListInfo announced;
    int listChanges = 0, fileChanges = 0;
    volume->FileListInfoSignal.Connect([&](const FileListInfo& totals) { announced = totals; });
    volume->FragmentedFilesChangedSignal.Connect([&] { ++listChanges; });
    volume->FileFragmentsChangedSignal.Connect([&](const std::wstring&, int64_t) { ++fileChanges; });

    volume->UpdateFragmentedFiles({Row(L"D:\\b", 100, 2), Row(L"D:\\\u00C4", 10, 5), Row(L"D:\\A", 1, 3)});
    CHECK(announced == FileListInfo{3, 10, 111});
    volume->UpdateFragmentedFiles({Row(L"D:\\\u00E4", 20, 1)});
    CHECK(announced == FileListInfo{2, 5, 101});

    volume->UpdateFileFragmentation(L"D:\\B", 1);
    CHECK(announced == FileListInfo{1, 3, 1});
    volume->UpdateFileFragmentation(L"D:\\b", 4);
    volume->UpdateFileFragmentation(L"D:\\unlisted", 9);
    CHECK(announced == FileListInfo{2, 7, 101});
    CHECK(listChanges == 2);
    CHECK(fileChanges == 3);
    CHECK(volume->GetFragmentedFiles().size() == 3);
    CHECK(volume->GetFragmentedFiles().front()->GetPath() == L"D:\\A");

    volume->ClearFileList();
    CHECK(announced == FileListInfo{});
    volume->UpdateFileFragmentation(L"D:\\b", 6);
    CHECK(announced == FileListInfo{});
    volume->UpdateFragmentedFiles({Row(L"D:\\B", 50, 2)});
    volume->UpdateFileFragmentation(L"D:\\b", 6);
    CHECK(announced == FileListInfo{1, 6, 50});
}

TEST_CASE("free space never exceeds the size, and only a change is announced") {
    CVolume volume({.letter = L'D', .size = 100});
    int changes = 0;
    volume.PropertiesChangedSignal.Connect([&] { ++changes; });
    volume.SetFreeSpace(150);
    volume.SetFreeSpace(100);
    volume.SetProperties(volume.GetProperties());
    CHECK(volume.GetProperties().freeBytes == 100);
    CHECK(changes == 1);
}

TEST_CASE("a row splits its path into folder and name") {
    const struct {
        std::wstring path;
        bool folderEntry;
        std::wstring folder, name;
    } cases[] = {
        {L"D:\\docs\\a.txt", false, L"D:\\docs\\", L"a.txt"},
        {L"D:\\docs", true, L"D:\\docs", L"[Folder Entry]"},
        {L"a.txt", false, {}, L"a.txt"},
    };
    for (const auto& c : cases) {
        const CFragmentedFileInfo row(c.path, 0, 0, {.folderEntry = c.folderEntry});
        CHECK(row.GetFolder() == c.folder);
        CHECK(row.GetName() == c.name);
    }
}

TEST_CASE("a volume whose file system won't tell its free space counts it from its bitmap") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 1000, .reserved = {{0, 300}}});
    SVolumeProperties properties{.letter = L'D', .driveType = DRIVE_FIXED};
    drive.Fail({.call = Rig::ECall::Info});
    ReadVolumeDetails(properties);
    CHECK(properties.freeBytes == kFreeBytesUnknown);
    CHECK(properties.size == 1000 * 4096);

    const auto volume = std::make_shared<CVolume>(properties);
    volume->Initialize();
    CHECK(volume->GetProperties().freeBytes == 700 * 4096);
}

TEST_CASE("a contested cluster is seen from every range that holds it, however the ranges were marked") {
    CVolume volume({.letter = L'D', .size = 100});
    for (const SClusterRange range : {SClusterRange{10, 20}, {30, 31}, {15, 25}, {40, 50}, {25, 28}, {45, 46}})
        volume.MarkContested(range);
    const struct {
        SClusterRange range;
        bool contested;
    } cases[] = {{{0, 10}, false},  {{9, 11}, true},  {{27, 28}, true},  {{28, 30}, false}, {{30, 31}, true},
                 {{31, 40}, false}, {{49, 60}, true}, {{50, 60}, false}, {{0, 100}, true},  {{12, 13}, true}};
    for (const auto& c : cases) {
        INFO(c.range.start, "..", c.range.end);
        CHECK(volume.IsAnyContested(c.range) == c.contested);
    }
    volume.ClearDamagedFiles();
    CHECK_FALSE(volume.IsAnyContested({0, 100}));
}
