#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/rig/drives/Faults.h"
#include "tests/rig/drives/Layout.h"

namespace Rig {

struct SMove {
    std::wstring path;
    int64_t vcn;
    int64_t lcn;
    int64_t clusters;  // Those that really moved: without holes, and clipped to the file.
};

// A drive that this process sees through the Win32 and native calls for as long as the object lives:
//
//     const Rig::CMemoryDrive drive(L'D', {.clusters = 1000, .files = {{L"a.txt", {{100, 10}, {200, 10}}}}});
//     ...
//     CHECK(drive.Describe(L"a.txt") == "0+20");
//
// As NTFS it answers raw reads with a boot sector and an MFT that describe its files and take up no cluster, so the
// layout is all there is on it. As exFAT its bitmap, up-case table and the folders that the layout leaves without
// clusters take the first free room that fits them. Paths are those of the layout, or full ones. Every method may be
// called on any thread.
class RIG_API CMemoryDrive {
public:
    CMemoryDrive(wchar_t letter, const SLayout& layout);
    CMemoryDrive(const CMemoryDrive&) = delete;
    CMemoryDrive& operator=(const CMemoryDrive&) = delete;
    ~CMemoryDrive();

    // Touching runs are joined.
    Runs RunsOf(const std::wstring& path) const;
    std::string Describe(const std::wstring& path) const;
    int Fragments(const std::wstring& path) const;
    // Whether each of the file's clusters lies above the one before it.
    bool IsInOrder(const std::wstring& path) const;
    Runs FreeRuns() const;

    // The moves that succeeded.
    std::vector<SMove> Moves() const;
    int64_t ClustersMoved() const;
    int64_t Calls(ECall call) const;
    // Volume, file and search handles that have not been closed.
    int OpenHandles() const;

    // What other programs do to a drive.
    void Add(const SFileLayout& file) const;
    void Delete(const std::wstring& path) const;
    void SetLabel(const std::wstring& label) const;
    // The volume's bytes as a raw read gives them, without counting a call; and damage to them, which lasts whatever
    // happens to the files.
    std::vector<uint8_t> ReadRaw(int64_t offset, size_t size) const;
    void Overwrite(int64_t offset, const std::vector<uint8_t>& bytes) const;
    // The letter goes, and handles that are still open fail.
    void Unplug() const;

    // Replaces the failure asked for before; {.times = 0} ends it.
    void Fail(const SFailure& failure) const;
    // Just before the nth move from now, something else takes the first cluster of its target for good.
    void TakeTarget(int nth) const;
    // Vacated clusters are refused as a target until that many further moves were tried, or the volume is flushed.
    void HoldVacated(int moves, EHeldClusters look = EHeldClusters::LookFree) const;
    void SlowMoves(int milliseconds) const;
    // Lets that many further moves through and keeps the next one waiting; kForever opens the gate again.
    void AllowMoves(int moves) const;
    bool IsMoveWaiting() const;
    // Runs on the caller's thread before each call, with no lock held: the place to press Stop at an exact point.
    void BeforeCall(std::function<void(ECall)> hook) const;

private:
    struct SState;
    std::unique_ptr<SState> state_;
};

}  // namespace Rig
