#include "KorvaneGUI/shell/operations/VolumeNavigator.h"

#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"
#include "KorvaneGUI/shell/operations/TaskBinders.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeManagerBase.h"
#include "WinKit/Format.h"
#include "tests/KorvaneGUI/shell/Pumping.h"
#include "tests/rig/MemoryDrive.h"

namespace {

constexpr DriveMask kDriveD = 1 << ('D' - 'A');

class CTwoDrives {
public:
    CTwoDrives() {
        manager->RebuildVolumesMap(kAllDrives, 0);
        navigator.Initialize(MakeDispatcher(marshaler_), manager);
        navigator.SelectVolume(L'd');
        navigator.CurrentVolumeChangedSignal.Connect([this](wchar_t letter, const auto& volume, wchar_t previous) {
            notes += Format(L"%c>%c ", previous ? previous : L'-', volume ? letter : L'-');
        });
    }

    // What was noted by the time that all that is queued has run.
    std::wstring Delivered() {
        bool drained = false;
        marshaler_->QueueMethod([&] { drained = true; });
        PumpUntil([&] { return drained; });
        return std::exchange(notes, {});
    }

private:
    Rig::CMemoryDrive d_{L'D', {}};
    Rig::CMemoryDrive e_{L'E', {}};
    std::shared_ptr<CMessageMethodMarshaler> marshaler_ = std::make_shared<CMessageMethodMarshaler>();

public:
    std::wstring notes;
    std::shared_ptr<CVolumeManagerBase> manager = std::make_shared<CVolumeManagerBase>();
    CVolumeNavigator navigator;
};

}  // namespace

TEST_CASE_FIXTURE(CTwoDrives, "only a real change of the current volume is announced") {
    for (const wchar_t letter : {L'D', L'E', L'e', L'Q', L'\0', L'D'})
        navigator.SelectVolume(letter);
    CHECK(notes == L"D>E E>- ->D ");
}

TEST_CASE_FIXTURE(CTwoDrives, "statuses of every volume arrive, later, and file totals of the current one alone") {
    navigator.StatusChangedSignal.Connect([&](wchar_t letter, const auto&) { notes += Format(L"status%c ", letter); });
    navigator.FileListInfoSignal.Connect([&](wchar_t letter, const auto&) { notes += Format(L"totals%c ", letter); });
    for (const wchar_t letter : {L'D', L'E'}) {
        const auto volume = navigator.GetVolume(letter);
        volume->PublishStatus(volume->GetLastStatus());
        volume->FileListInfoSignal({});
    }
    CHECK(notes.empty());
    CHECK(Delivered() == L"statusD totalsD statusE ");
}

TEST_CASE_FIXTURE(CTwoDrives, "a removed volume is let go, and its successor is listened to") {
    const std::weak_ptr<CVolume> removed = navigator.GetCurrentVolume();
    navigator.StatusChangedSignal.Connect([&](wchar_t, const auto&) { notes += L"status "; });
    manager->RebuildVolumesMap(kDriveD, kDriveD);
    CHECK(Delivered() == L"D>- ");
    PumpUntil([&] { return removed.expired(); });

    const auto successor = navigator.GetVolume(L'D');
    successor->PublishStatus(successor->GetLastStatus());
    CHECK(Delivered() == L"status ");
}

TEST_CASE("a volume that is chosen before its arrival has been delivered is heard from at once") {
    const Rig::CMemoryDrive drive{L'D', {}};
    const auto marshaler = std::make_shared<CMessageMethodMarshaler>();
    const auto manager = std::make_shared<CVolumeManagerBase>();
    CVolumeNavigator navigator;
    navigator.Initialize(MakeDispatcher(marshaler), manager);
    std::wstring notes;
    navigator.StatusChangedSignal.Connect([&](wchar_t letter, const auto&) { notes += Format(L"status%c ", letter); });

    // The arrival waits in the queue, but the manager already hands the volume out.
    manager->RebuildVolumesMap(kAllDrives, 0);
    navigator.SelectVolume(L'D');
    const auto volume = navigator.GetCurrentVolume();
    REQUIRE(volume);
    volume->PublishStatus(volume->GetLastStatus());

    bool drained = false;
    marshaler->QueueMethod([&] { drained = true; });
    PumpUntil([&] { return drained; });
    CHECK(notes == L"statusD ");
}

TEST_CASE_FIXTURE(CTwoDrives, "giving the schedule up shows each entry as an aborted operation of its kind") {
    using enum PendingOperation::EKind;
    navigator.StatusChangedSignal.Connect([&](wchar_t letter, const StatusPtr& status) {
        CHECK(status->GetState() == EOperationState::Aborted);
        notes += Format(L"%c%d ", letter, status->GetOperationType());
    });
    CDefragSchedule& schedule = navigator.GetDefragSchedule();
    schedule.Push({QuickDefrag, navigator.GetVolume(L'E')});
    schedule.Push({Defragment, navigator.GetVolume(L'D')});
    schedule.Push({FreeSpace, navigator.GetVolume(L'E')});
    schedule.AbortAll();
    CHECK(Delivered() == L"E5 D3 E4 ");
    CHECK_FALSE(schedule.Pop());
}

TEST_CASE_FIXTURE(CTwoDrives, "files are bound only to the volume that they are on") {
    const auto bind = [](std::shared_ptr<CVolume> volume, std::vector<std::wstring> paths) {
        MakeDefragFilesTask(volume, paths, 0, CDefragmentation::EWow64Redirection::Keep);
    };
    const auto d = navigator.GetVolume(L'D');
    CHECK_NOTHROW(bind(d, {L"d:\\data"}));
    CHECK_NOTHROW(bind(nullptr, {}));
    CHECK_THROWS_AS(bind(d, {L"E:\\data"}), CAtlException);
    CHECK_THROWS_AS(bind(d, {std::wstring{}}), CAtlException);
    CHECK_THROWS_AS(bind(nullptr, {L"D:\\data"}), CAtlException);
}
