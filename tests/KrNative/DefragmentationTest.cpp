#include "KrNative/defrag/Defragmentation.h"

#include <winioctl.h>

#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

using namespace Native;
using Rig::ECall;
using Rig::kHole;

namespace {

constexpr NTSTATUS kStatusIoDeviceError = 0xC0000185;
constexpr NTSTATUS kStatusDeviceNotReady = 0xC00000A3;
// Only a warning, but nothing was read.
constexpr NTSTATUS kStatusMediaChanged = 0x8000001C;

struct SFixture {
    explicit SFixture(const Rig::SLayout& layout) : drive(L'D', layout) {
        REQUIRE(NT_SUCCESS(context.volume.Initialize(L"\\??\\D:")));
    }

    NTSTATUS Defragment() { return CDefragmentation::DefragmentFile(context, L"\\??\\D:\\a", info); }

    const Rig::CMemoryDrive drive;
    SVolumeExecutionContext context;
    SFileFragmentsInfo info;
};

Rig::SLayout WithFile(const Rig::Runs& runs, Rig::SLayout layout) {
    layout.files = {{L"a", runs}};
    return layout;
}

Rig::Runs SingleClusters(int count) {
    Rig::Runs runs;
    for (int index = 0; index < count; ++index)
        runs.push_back({2 * index, 1});
    return runs;
}

const Rig::SLayout kThreeChunks = WithFile({{0, 5000}, {5001, 5000}}, {.clusters = 30'000});

}  // namespace

TEST_CASE("a file goes to the first gap outside the MFT zone, or is joined as far as the largest gap allows") {
    const struct {
        const char* name;
        Rig::Runs runs;
        Rig::SLayout layout;
        NTSTATUS status;
        const char* after;
    } cases[] = {
        {"whole", {{100, 10}}, {.mftZone = {110, 50}}, kStatusNothingToDo, "100+10"},
        {"empty", {}, {}, kStatusNothingToDo, ""},
        {"touching across a hole", {{96, 16}, {kHole, 16}, {112, 16}}, {}, kStatusNothingToDo, "96+16 hole+16 112+16"},
        {"one cluster in the zone", {{100, 10}}, {.mftZone = {0, 101}}, kStatusSuccess, "110+10"},
        {"first fit", {{19, 10}, {49, 10}}, {}, kStatusSuccess, "29+20"},
        {"more extents than one reply holds", SingleClusters(45), {}, kStatusSuccess, "89+45"},
        {"holes across chunks",
         {{kHole, 4096}, {0, 16}, {kHole, 8176}, {32, 16}},
         {.clusters = 30'000},
         kStatusSuccess,
         "hole+4096 48+16 hole+8176 64+16"},
        {"only the most fragments that fit",
         {{0, 30}, {31, 5}, {37, 5}, {43, 5}, {49, 31}},
         {.clusters = 100, .reserved = {{30, 1}, {36, 1}, {42, 1}, {48, 1}}},
         kStatusStillFragmented,
         "0+30 80+15 49+31"},
        {"no two fragments fit", {{0, 40}, {50, 40}}, {.clusters = 100}, kStatusNoFreeBlock, "0+40 50+40"},
        {"full", {{50, 50}, {0, 50}}, {.clusters = 100}, kStatusNoFreeBlock, "50+50 0+50"},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        SFixture fixture(WithFile(c.runs, c.layout));
        CHECK(fixture.Defragment() == c.status);
        CHECK(fixture.drive.Describe(L"a") == c.after);
        CHECK(std::ssize(fixture.info.fragments) == fixture.drive.Fragments(L"a"));
    }
}

TEST_CASE("a refused move is made up for by joining fragments") {
    SFixture fixture(WithFile({{0, 10}, {20, 10}}, {}));
    fixture.drive.TakeTarget(1);
    CHECK(fixture.Defragment() == kStatusSuccess);
    CHECK(fixture.drive.Describe(L"a") == "31+20");
}

TEST_CASE("a device error ends the file with its own status and no further move; other failures are made up for") {
    const struct {
        const char* name;
        Rig::SFailure failure;
        NTSTATUS status;
        int64_t moves;
        int64_t clusters = 8192;
    } cases[] = {
        {"move refused", {.call = ECall::Move, .error = ERROR_ACCESS_DENIED}, kStatusSuccess, 2},
        {"bitmap refused", {.call = ECall::Bitmap, .error = ERROR_INVALID_PARAMETER}, kStatusSuccess, 1},
        {"move on a failing disk", {.call = ECall::Move, .error = ERROR_IO_DEVICE}, kStatusIoDeviceError, 1},
        {"bitmap of a disk not ready", {.call = ECall::Bitmap, .error = ERROR_NOT_READY}, kStatusDeviceNotReady, 0},
        {"bitmap of a changed medium", {.call = ECall::Bitmap, .error = ERROR_MEDIA_CHANGED}, kStatusMediaChanged, 0},
        {"bitmap of a failing disk, from the first read on",
         {.call = ECall::Bitmap, .times = Rig::kForever, .error = ERROR_IO_DEVICE},
         kStatusIoDeviceError,
         0},
        {"extents of a failing disk after a move",
         {.call = ECall::RetrievalPointers, .nth = 3, .error = ERROR_IO_DEVICE},
         kStatusIoDeviceError,
         1},
        {"bitmap refused in one window of two",
         {.call = ECall::Bitmap, .error = ERROR_INVALID_PARAMETER},
         kStatusSuccess,
         1,
         1 << 20},
        {"bitmap of a failing disk in one window of two",
         {.call = ECall::Bitmap, .error = ERROR_IO_DEVICE},
         kStatusIoDeviceError,
         0,
         1 << 20},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        SFixture fixture(WithFile({{0, 10}, {20, 10}}, {.clusters = c.clusters}));
        fixture.drive.Fail(c.failure);
        CHECK(fixture.Defragment() == c.status);
        CHECK(fixture.drive.Calls(ECall::Move) == c.moves);
    }
}

TEST_CASE("a file that every move leaves in pieces is tried in ten rising places") {
    SFixture fixture(WithFile({{0, 10}, {20, 10}}, {}));
    CFile file;
    REQUIRE(file.Open(L"\\??\\D:\\a", kOpenForClusters) == kStatusSuccess);
    fixture.drive.BeforeCall([&](ECall call) {
        const MOVE_FILE_DATA splitOff{file.Get(), {.QuadPart = 19}, {.QuadPart = 8000}, 1};
        if (call == ECall::RetrievalPointers && fixture.drive.Fragments(L"a") == 1)
            fixture.context.volume.Device().Control(FSCTL_MOVE_FILE, Input(splitOff));
    });
    CHECK(fixture.Defragment() == kStatusStillFragmented);
    CHECK(fixture.drive.Describe(L"a") == "210+19 8000+1");
}

TEST_CASE("moves that are always refused are given up") {
    SFixture fixture({.files = {{L"a", {{0, 10}, {20, 10}}, Rig::EMobility::Unmovable}}});
    CHECK(fixture.Defragment() == kStatusStillFragmented);
    CHECK(fixture.drive.Calls(ECall::Move) == 11);
}

TEST_CASE("cancelling ends a large move after the chunk under way") {
    SFixture fixture(kThreeChunks);
    fixture.drive.BeforeCall([&](ECall call) {
        if (call == ECall::Move)
            fixture.context.Cancel();
    });
    CHECK(fixture.Defragment() == kStatusCancelled);
    CHECK(fixture.drive.ClustersMoved() == 4096);
}

TEST_CASE("whichever call fails, success means a whole file, no file is left in more pieces, and it is closed") {
    for (const int times : {1, Rig::kForever}) {
        for (int nth = 1; nth <= 12; ++nth) {
            INFO(nth, " ", times);
            SFixture fixture(kThreeChunks);
            fixture.drive.Fail({.nth = nth, .times = times});
            const NTSTATUS status = fixture.Defragment();
            CHECK((!NT_SUCCESS(status) || fixture.drive.Fragments(L"a") == 1));
            CHECK((times != 1 || fixture.drive.Fragments(L"a") <= 2));
            CHECK(fixture.drive.OpenHandles() == 1);
        }
    }
}

TEST_CASE("a volume whose bitmap shows its own metadata as free is not worked on") {
    const struct {
        const wchar_t* path;
        ULONG status;
    } cases[] = {{L"$MFT", 0xC0000102}, {L"$LogFile", 0xC0000102}, {L"$Boot", 0xC0000102}, {L"folder\\$MFT", 0}};
    for (const auto& c : cases) {
        INFO(std::wstring{c.path});
        const Rig::CMemoryDrive drive(
            L'D', {.files = {{c.path, {{20, 8}}}, {L"a", {{100, 10}, {200, 10}}}}, .shownFree = {{24, 2}}});
        SVolumeExecutionContext context;
        CHECK(static_cast<ULONG>(context.volume.Initialize(L"\\??\\D:")) == c.status);
    }
}

TEST_CASE("a volume whose metadata or bitmap cannot be read is not worked on, and the failing step's status is told") {
    const struct {
        const char* name;
        Rig::SFailure failure;
        ULONG status;
    } cases[] = {
        {"volume opens", {.call = ECall::OpenVolume, .times = 0}, 0},
        {"volume does not open", {.call = ECall::OpenVolume}, 0xC0000185},
        {"size unknown", {.call = ECall::Bitmap, .error = ERROR_CRC}, 0xC000003F},
        {"no NTFS data", {.call = ECall::Info, .error = ERROR_NOT_READY}, 0xC00000A3},
        {"metadata on a disk not ready", {.call = ECall::OpenFile, .error = ERROR_NOT_READY}, 0xC00000A3},
        {"metadata locked", {.call = ECall::OpenFile, .error = ERROR_SHARING_VIOLATION}, 0},
        {"metadata extents", {.call = ECall::RetrievalPointers}, 0xC0000185},
        {"bitmap under the metadata", {.call = ECall::Bitmap, .nth = 2, .error = ERROR_NOT_READY}, 0xC00000A3},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        const Rig::CMemoryDrive drive(L'D', {.files = {{L"$MFT", {{20, 8}}}}});
        drive.Fail(c.failure);
        SVolumeExecutionContext context;
        CHECK(static_cast<ULONG>(context.volume.Initialize(L"\\??\\D:")) == c.status);
    }
}
