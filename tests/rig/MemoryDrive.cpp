#include "tests/rig/MemoryDrive.h"

#include <algorithm>
#include <cstdlib>

#include "WinKit/Text.h"
#include "tests/rig/StandIn.h"
#include "tests/rig/calls/NotificationCalls.h"
#include "tests/rig/drives/MemoryFileSystem.h"
#include "tests/rig/drives/Runs.h"
#include "tests/rig/system/MountTable.h"

namespace Rig {
namespace {

// An exception cannot leave a 32-bit DLL that has its own runtime, so a mistake in a test ends the test program.
auto OrEndTest(const std::wstring& mistake, auto action) {
    try {
        return action();
    } catch (const SRefusal&) {
        Complain(mistake);
        std::_Exit(EXIT_FAILURE);
    }
}

std::wstring BelowRoot(const std::wstring& path) {
    const size_t start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    return path.substr(std::min(path.find_first_not_of(L'\\', start), path.size()));
}

}  // namespace

struct CMemoryDrive::SState {
    std::shared_ptr<CMount> mount;

    auto WithFiles(auto action) const {
        return mount->Inspect([&](IDrive& drive) { return action(static_cast<CMemoryFileSystem&>(drive)); });
    }

    auto WithSupervisor(auto action) const {
        return WithFiles([&](CDrive& drive) { return action(drive.Supervisor()); });
    }

    void Change(const std::wstring& mistake, auto action) const {
        OrEndTest(mistake, [&] { WithFiles(action); });
        NotifyOfChange(mount->Letter());
    }
};

CMemoryDrive::CMemoryDrive(wchar_t letter, const SLayout& layout) : state_(std::make_unique<SState>()) {
    auto files = OrEndTest(L"the layout names a file twice, or has runs that overlap or lie outside the drive",
                           [&] { return std::make_unique<CMemoryFileSystem>(layout); });
    state_->mount = std::make_shared<CMount>(ToUpper(letter), layout.device, std::move(files));
    AddOwnMount(state_->mount);
}

CMemoryDrive::~CMemoryDrive() {
    BeforeCall(nullptr);
    Unplug();
}

Runs CMemoryDrive::RunsOf(const std::wstring& path) const {
    return OrEndTest(L"there is no " + path, [&] {
        return state_->WithFiles([&](IDrive& drive) { return drive.RunsOf({drive.Find(BelowRoot(path)).node}); });
    });
}

std::string CMemoryDrive::Describe(const std::wstring& path) const {
    return Rig::Describe(RunsOf(path));
}

int CMemoryDrive::Fragments(const std::wstring& path) const {
    return CountFragments(RunsOf(path));
}

bool CMemoryDrive::IsInOrder(const std::wstring& path) const {
    return std::ranges::is_sorted(WithoutHoles(RunsOf(path)), {}, &SRun::lcn);
}

Runs CMemoryDrive::FreeRuns() const {
    return state_->WithFiles([](CDrive& drive) { return drive.FreeRuns(); });
}

std::vector<SMove> CMemoryDrive::Moves() const {
    return state_->WithFiles([](const CMemoryFileSystem& files) {
        std::vector<SMove> moves;
        for (const SMoveRecord& move : files.Moves())
            moves.push_back({files.PathOf(move.node), move.vcn, move.target.lcn, move.target.count});
        return moves;
    });
}

int64_t CMemoryDrive::ClustersMoved() const {
    return state_->WithFiles([](const CDrive& drive) { return drive.ClustersMoved(); });
}

int64_t CMemoryDrive::Calls(ECall call) const {
    return state_->WithSupervisor([&](CSupervisor& supervisor) { return supervisor.Calls(call); });
}

int CMemoryDrive::OpenHandles() const {
    return state_->mount->OpenHandles();
}

void CMemoryDrive::Add(const SFileLayout& file) const {
    state_->Change(file.path + L" cannot be added", [&](CMemoryFileSystem& files) { files.Add(file); });
}

void CMemoryDrive::Delete(const std::wstring& path) const {
    state_->Change(path + L" cannot be deleted", [&](CMemoryFileSystem& files) { files.Delete(BelowRoot(path)); });
}

void CMemoryDrive::SetLabel(const std::wstring& label) const {
    state_->WithFiles([&](CMemoryFileSystem& files) { files.SetLabel(label); });
}

std::vector<uint8_t> CMemoryDrive::ReadRaw(int64_t offset, size_t size) const {
    std::vector<uint8_t> bytes(size);
    state_->WithFiles([&](CMemoryFileSystem& files) { files.ReadVolume(offset, bytes); });
    return bytes;
}

void CMemoryDrive::Overwrite(int64_t offset, const std::vector<uint8_t>& bytes) const {
    state_->WithFiles([&](CMemoryFileSystem& files) { files.Overwrite(offset, bytes); });
}

void CMemoryDrive::Unplug() const {
    state_->mount->Unplug();
    RemoveOwnMount(state_->mount);
}

void CMemoryDrive::Fail(const SFailure& failure) const {
    state_->WithSupervisor([&](CSupervisor& supervisor) { supervisor.Fail(failure); });
}

void CMemoryDrive::TakeTarget(int nth) const {
    state_->WithSupervisor([&](CSupervisor& supervisor) { supervisor.TakeTarget(nth); });
}

void CMemoryDrive::HoldVacated(int moves, EHeldClusters look) const {
    state_->WithSupervisor([&](CSupervisor& supervisor) { supervisor.HoldVacated(moves, look); });
}

void CMemoryDrive::SlowMoves(int milliseconds) const {
    state_->WithSupervisor([&](CSupervisor& supervisor) { supervisor.SlowMoves(milliseconds); });
}

void CMemoryDrive::AllowMoves(int moves) const {
    state_->WithSupervisor([&](CSupervisor& supervisor) { supervisor.AllowMoves(moves); });
}

bool CMemoryDrive::IsMoveWaiting() const {
    return state_->WithSupervisor([](CSupervisor& supervisor) { return supervisor.IsMoveWaiting(); });
}

void CMemoryDrive::BeforeCall(std::function<void(ECall)> hook) const {
    state_->mount->SetHook(std::move(hook));
}

}  // namespace Rig
