#pragma once

#include "tests/rig/drives/IDrive.h"
#include "tests/rig/drives/Supervisor.h"

namespace Rig {

struct SMoveRecord {
    Node node;
    int64_t vcn;
    SRun target;
};

// The rules that every file system shares, above all what a move means and when it is refused.
class CDrive : public IDrive {
public:
    bool Admit(ECall call) final { return supervisor_.Admit(call); }
    void ReadBitmap(int64_t firstByte, std::span<uint8_t> bits) final;
    SEntry Find(const std::wstring& path) final;
    void Move(const SStreamId& stream, int64_t vcn, int64_t lcn, int64_t count) final;

    Runs FreeRuns();
    CSupervisor& Supervisor() { return supervisor_; }
    const std::vector<SMoveRecord>& Moves() const { return moves_; }
    int64_t ClustersMoved() const;

protected:
    struct SMoveRules {
        int64_t firstMovableVcn = 0;
        int64_t unit = 1;
    };
    static constexpr SMoveRules kNeverMoves{.firstMovableVcn = INT64_MAX, .unit = 1};
    static constexpr int64_t kCompressionUnit = 16;

    // A move that has been checked: the sources go, one after the other, to the target.
    struct SRelocation {
        Runs sources;
        SRun target;
        Runs result;
    };

    virtual SEntry Root() = 0;
    // Null when the folder holds no such name. The entry is the drive's own and lasts until its files change, so that
    // a walk down a path copies only the last.
    virtual const SEntry* Child(Node folder, std::wstring_view name) = 0;
    virtual void ReadAllocation(int64_t firstByte, std::span<uint8_t> bits) = 0;
    virtual SMoveRules RulesFor(const SStreamId& stream) = 0;
    // Changes nothing when it throws.
    virtual void Relocate(const SStreamId& stream, const SRelocation& relocation) = 0;

    // Filled in by the file system; the free count is only as fresh as it keeps it.
    SDriveInfo info_;

private:
    static SRelocation PlanMove(const Runs& runs, int64_t firstVcn, int64_t endVcn, int64_t lcn);
    bool IsFree(SRun run);

    CSupervisor supervisor_;
    std::vector<SMoveRecord> moves_;
};

// The form in which two names that differ only in case are equal.
wchar_t FoldCase(wchar_t character);
std::wstring FoldCase(std::wstring name);
bool AreEqualFolded(std::wstring_view a, std::wstring_view b);

}  // namespace Rig
