#include "tests/rig/MemoryDrive.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <chrono>
#include <string_view>

#include "WinKit/Handle.h"
#include "WinKit/Thread.h"
#include "tests/support/Test.h"

namespace {

using Rig::ECall;

FileHandle Open(const std::wstring& path, DWORD access = GENERIC_READ) {
    return FileHandle{
        ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
}

DWORD OpenError(const std::wstring& path) {
    return Open(path) ? ERROR_SUCCESS : ::GetLastError();
}

DWORD Move(const std::wstring& name, int64_t lcn, DWORD count, const FileHandle& volume = Open(L"\\\\.\\D:")) {
    const FileHandle file = Open(L"D:\\" + name);
    MOVE_FILE_DATA move{file.Get(), {.QuadPart = 0}, {.QuadPart = lcn}, count};
    DWORD bytes = 0;
    const bool moved =
        ::DeviceIoControl(volume.Get(), FSCTL_MOVE_FILE, &move, sizeof move, nullptr, 0, &bytes, nullptr);
    return moved ? ERROR_SUCCESS : ::GetLastError();
}

std::wstring Names(const wchar_t* pattern) {
    WIN32_FIND_DATAW entry;
    const FindHandle search{::FindFirstFileW(pattern, &entry)};
    std::wstring names;
    for (bool found = !!search; found; found = ::FindNextFileW(search.Get(), &entry))
        names += entry.cFileName + std::wstring(L"|");
    return names;
}

const Rig::SLayout kTwoFiles{.clusters = 100, .files = {{L"a", {{10, 5}, {30, 5}}}, {L"b", {{20, 5}}}}};

}  // namespace

TEST_CASE("paths are found as Windows finds them") {
    std::wstring deep(300, L'x');
    deep[200] = L'\\';
    const Rig::CMemoryDrive drive(
        L'D', {.files = {{L"docs\\Z.txt"}, {L"docs\\a.doc"}, {L"docs\\Ärger"}, {deep}, {L"pagefile.sys"}}});
    const struct {
        std::wstring path;
        DWORD error;
    } cases[] = {
        {L"d:/DOCS/../docs/äRGER", ERROR_SUCCESS},      {L"D:\\", ERROR_SUCCESS},
        {L"D:\\docs\\none", ERROR_FILE_NOT_FOUND},      {L"D:\\none\\a.doc", ERROR_PATH_NOT_FOUND},
        {L"D:\\docs\\a.doc\\", ERROR_INVALID_NAME},     {L"D:\\docs\\a.doc:none", ERROR_FILE_NOT_FOUND},
        {L"D:\\" + deep, ERROR_PATH_NOT_FOUND},         {L"\\\\?\\D:\\" + deep, ERROR_SUCCESS},
        {L"D:\\pagefile.sys", ERROR_SHARING_VIOLATION},
    };
    for (const auto& c : cases)
        CHECK_MESSAGE(OpenError(c.path) == c.error, c.path);

    CHECK(Names(L"D:\\docs\\*.*") == L".|..|Z.txt|a.doc|Ärger|");
    CHECK(Names(L"D:\\docs\\?.T*") == L"Z.txt|");
    CHECK(Names(L"D:\\PAGEFILE.SYS") == L"pagefile.sys|");
    CHECK(Names(L"D:\\docs\\") == L"");
    CHECK(drive.OpenHandles() == 0);
}

TEST_CASE("a drive comes and goes with its object, and its open handles then fail") {
    constexpr DWORD kLetterD = 1 << 3;
    const Rig::CMemoryDrive drive(L'D', kTwoFiles);
    const FileHandle volume = Open(L"\\\\.\\D:", GENERIC_WRITE);
    CHECK((::GetLogicalDrives() & kLetterD));
    CHECK(::FlushFileBuffers(volume.Get()));

    drive.Unplug();
    CHECK_FALSE((::GetLogicalDrives() & kLetterD));
    CHECK_FALSE(::FlushFileBuffers(volume.Get()));
    CHECK(::GetLastError() == ERROR_NOT_READY);
}

TEST_CASE("moves are recorded, and those that fail change nothing") {
    const Rig::CMemoryDrive drive(L'D', kTwoFiles);

    SUBCASE("the nth call fails") {
        drive.Fail({.call = ECall::Move, .nth = 2, .error = ERROR_CRC});
        CHECK(Move(L"b", 60, 5) == ERROR_SUCCESS);
        CHECK(Move(L"a", 40, 10) == ERROR_CRC);
    }
    SUBCASE("the target is taken") {
        drive.TakeTarget(2);
        CHECK(Move(L"b", 60, 5) == ERROR_SUCCESS);
        CHECK(Move(L"a", 40, 10) == ERROR_ACCESS_DENIED);
        CHECK(Rig::Describe(drive.FreeRuns()) == "0+10 15+15 35+5 41+19 65+35");
    }
    SUBCASE("vacated clusters are held back") {
        drive.HoldVacated(1, Rig::EHeldClusters::LookUsed);
        CHECK(Move(L"b", 60, 5) == ERROR_SUCCESS);
        CHECK(Rig::Describe(drive.FreeRuns()) == "0+10 15+5 25+5 35+25 65+35");
        CHECK(Move(L"a", 15, 10) == ERROR_ACCESS_DENIED);
    }
    SUBCASE("a slow move takes at least its time") {
        drive.SlowMoves(100);
        const auto start = std::chrono::steady_clock::now();
        CHECK(Move(L"b", 60, 5) == ERROR_SUCCESS);
        CHECK((std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(100)));
    }
    CHECK(drive.Describe(L"a") == "10+5 30+5");
    CHECK(Move(L"a", 15, 99) == ERROR_SUCCESS);
    CHECK(drive.Describe(L"D:\\a") == "15+10");
    CHECK(drive.ClustersMoved() == 15);
    CHECK(drive.Moves().back().path == L"a");
}

TEST_CASE("a move waits at the gate without blocking other calls") {
    const Rig::CMemoryDrive drive(L'D', kTwoFiles);
    drive.AllowMoves(1);
    const CThread mover([] {
        Move(L"a", 40, 10);
        Move(L"b", 50, 5);
    });
    while (!drive.IsMoveWaiting())
        ::Sleep(1);
    CHECK(drive.Moves().size() == 1);
    CHECK(OpenError(L"D:\\b") == ERROR_SUCCESS);

    drive.AllowMoves(Rig::kForever);
    mover.Join();
    CHECK(drive.Describe(L"b") == "50+5");
}

TEST_CASE("an aged drive is as full and as fragmented as asked") {
    const Rig::SLayout layout = Rig::AgedLayout({.files = 1000, .clusters = 100'000, .fullPercent = 60});
    const Rig::CMemoryDrive drive(L'D', layout);
    DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
    REQUIRE(::GetDiskFreeSpaceW(L"D:\\", &sectors, &bytes, &freeClusters, &clusters));
    CHECK(freeClusters == 40'000);
    const auto fragmented = std::ranges::count_if(layout.files, [&](auto& f) { return drive.Fragments(f.path) > 1; });
    CHECK((150 < fragmented && fragmented < 250));
}

TEST_CASE("a function that is looked up at run time is stood in for too") {
    const Rig::CMemoryDrive drive(L'D', {.device = {.type = Rig::SDevice::kRemovable}});
    const auto getType = FindFunction<decltype(::GetDriveTypeW)>(::GetModuleHandleW(L"kernel32"), "GetDriveTypeW");
    CHECK(getType(L"D:\\") == DRIVE_REMOVABLE);
}

TEST_CASE("on a drive of many files every name is found in any case, and a deleted one no longer") {
    Rig::SLayout layout{.clusters = 10000};
    for (int i = 0; i < 3000; ++i)
        layout.files.push_back({L"f" + std::to_wstring(i % 7) + L"\\Name" + std::to_wstring(i)});
    const Rig::CMemoryDrive drive(L'D', layout);
    // Each is found just before it goes, as a program opens a file that another then deletes.
    for (int i = 0; i < 3000; i += 2) {
        REQUIRE(OpenError(L"D:\\" + layout.files[i].path) == ERROR_SUCCESS);
        drive.Delete(layout.files[i].path);
    }
    CHECK(OpenError(L"D:\\f2\\Name2998") == ERROR_FILE_NOT_FOUND);  // the last one, straight after it went
    for (int i = 0; i < 3000; i += 4)
        drive.Add(layout.files[i]);

    int wrong = 0;
    for (int i = 0; i < 3000; ++i) {
        const bool kept = i % 2 == 1 || i % 4 == 0;
        const std::wstring path = L"D:\\F" + std::to_wstring(i % 7) + L"\\nAME" + std::to_wstring(i);
        wrong += OpenError(path) != (kept ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    }
    CHECK(wrong == 0);
    CHECK(OpenError(L"D:\\f1\\Name1\\") == ERROR_INVALID_NAME);
    CHECK(Names(L"D:\\f3\\name1?") == L"Name17|");
}

TEST_CASE("an exFAT drive's boot region, table and folders read the same sector by sector as in one read") {
    Rig::SLayout layout = Rig::AgedLayout({.files = 1500, .clusters = 30'000});
    layout.fileSystem = Rig::EFileSystem::ExFat;
    const Rig::CMemoryDrive drive(L'D', layout);
    const FileHandle volume = Open(L"\\\\.\\D:");
    const auto read = [&](int64_t offset, std::span<uint8_t> bytes) {
        DWORD done = 0;
        return ::SetFilePointerEx(volume.Get(), {.QuadPart = offset}, nullptr, FILE_BEGIN) &&
               ::ReadFile(volume.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
               done == bytes.size();
    };
    // The table, the allocation bitmap, the up-case table and the folders, and some files beyond them.
    constexpr size_t kBytes = 2 * 1024 * 1024, kSector = 512;
    std::vector<uint8_t> whole(kBytes), pieces(kBytes);
    REQUIRE(read(0, whole));
    for (size_t at = 0; at < kBytes; at += kSector)
        REQUIRE(read(static_cast<int64_t>(at), std::span(pieces).subspan(at, kSector)));
    CHECK(std::ranges::equal(whole, pieces));
    CHECK(std::string_view(reinterpret_cast<const char*>(whole.data()) + 3, 8) == "EXFAT   ");
    CHECK(std::ranges::count(whole, 0) < kBytes - 8000);  // links, entry sets and bitmap bits among the zeros
}

TEST_CASE("an exFAT drive's table follows every move, addition and deletion at once") {
    Rig::SLayout layout = kTwoFiles;
    layout.fileSystem = Rig::EFileSystem::ExFat;
    const Rig::CMemoryDrive drive(L'D', layout);
    const std::vector<uint8_t> boot = drive.ReadRaw(0, 512);
    const int64_t table = int64_t{boot[0x50]} << boot[0x6C];
    // What the table holds for a cluster, counted from the drive's first as its runs are.
    const auto link = [&](int64_t lcn) {
        const std::vector<uint8_t> entry = drive.ReadRaw(table + 4 * (lcn + 2), 4);
        return entry[0] | entry[1] << 8 | entry[2] << 16 | uint32_t{entry[3]} << 24;
    };
    constexpr uint32_t kEnd = 0xFFFFFFFF;
    CHECK(link(14) == 32);
    CHECK(link(34) == kEnd);

    REQUIRE(Move(L"a", 60, 5) == ERROR_SUCCESS);
    CHECK(link(14) == 0);
    CHECK(link(64) == 32);

    REQUIRE(Move(L"a", 70, 10) == ERROR_SUCCESS);  // one piece, so no chain at all
    CHECK(link(64) == 0);
    CHECK(link(79) == 0);

    drive.Add({L"c", {{40, 2}, {50, 2}}});
    CHECK(link(41) == 52);
    drive.Delete(L"c");
    CHECK(link(41) == 0);
}
