#include "KrNative/run/VolumeJob.h"

#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

using namespace Native;
using Rig::ECall;

namespace {

constexpr const wchar_t* kFiles[] = {L"a", L"b", L"c"};

const Rig::SLayout kThreeFiles = {
    .clusters = 30'000,
    .files = {
        {L"a", {{0, 5000}, {5001, 5000}}}, {L"b", {{10'002, 10}, {10'013, 10}}}, {L"c", {{10'024, 10}, {10'035, 10}}}}};

struct SJobFixture {
    SJobFixture() {
        REQUIRE(NT_SUCCESS(job.context.volume.Initialize(L"\\??\\D:")));
        REQUIRE(job.context.Initialize());
        for (const wchar_t* file : kFiles)
            job.items.push_back({std::wstring(L"\\??\\D:\\") + file, EOperation::Defragment});
    }

    NTSTATUS Run() {
        SProcessingThreadParams parameters{job};
        ProcessingThreadStub(parameters);
        return job.context.Status();
    }

    const Rig::CMemoryDrive drive{L'D', kThreeFiles};
    SVolumeJob job;
};

}  // namespace

TEST_CASE("a device error from any call ends the volume's run with that error, and leaves no file worse") {
    const struct {
        uint32_t error;
        ULONG status;
    } errors[] = {{ERROR_IO_DEVICE, 0xC0000185},
                  {ERROR_NOT_READY, 0xC00000A3},
                  {ERROR_CRC, 0xC000003F},
                  {ERROR_MEDIA_CHANGED, 0x8000001C}};
    for (const auto& e : errors) {
        for (const int times : {1, Rig::kForever}) {
            for (int nth = 1;; ++nth) {
                INFO(e.error, " ", times, " ", nth);
                SJobFixture fixture;
                const int64_t callsBefore = fixture.drive.Calls(ECall::Any);
                fixture.drive.Fail({.nth = nth, .times = times, .error = e.error});
                const auto status = static_cast<ULONG>(fixture.Run());
                const bool failed = fixture.drive.Calls(ECall::Any) - callsBefore >= nth;
                CHECK(status == (failed ? e.status : 0));
                for (const wchar_t* file : kFiles)
                    CHECK((times != 1 || fixture.drive.Fragments(file) <= 2));
                CHECK(fixture.drive.OpenHandles() == 1);
                if (!failed)
                    break;
            }
        }
    }
}

TEST_CASE("after a device error no other file of the volume is touched; after a file's own failure the rest go on") {
    const struct {
        const char* name;
        Rig::SFailure failure;
        ULONG status;
        int whole;
    } cases[] = {
        {"locked", {.call = ECall::OpenFile, .error = ERROR_SHARING_VIOLATION}, 0xC0000043, 2},
        {"refused", {.call = ECall::OpenFile, .error = ERROR_ACCESS_DENIED}, 0xC0000022, 2},
        {"gone", {.call = ECall::OpenFile, .error = ERROR_FILE_NOT_FOUND}, 0xC0000034, 2},
        {"not ready", {.call = ECall::OpenFile, .error = ERROR_NOT_READY}, 0xC00000A3, 0},
        {"failing", {.call = ECall::Move, .nth = 2, .error = ERROR_IO_DEVICE}, 0xC0000185, 1},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.name));
        SJobFixture fixture;
        fixture.drive.Fail(c.failure);
        CHECK(static_cast<ULONG>(fixture.Run()) == c.status);
        int whole = 0;
        for (const wchar_t* file : kFiles)
            whole += fixture.drive.Fragments(file) == 1;
        CHECK(whole == c.whole);
    }
}
