#pragma once

#include "tests/rig/drives/Drive.h"
#include "tests/rig/drives/Refusal.h"

namespace Rig {

// A drive that has a size, but neither files nor clusters that the rig could show: asking for them fails.
class COpaqueDrive : public CDrive {
public:
    explicit COpaqueDrive(uint32_t error) : refusal_{error} {}

    SDriveInfo Info() override { return info_; }
    size_t ReadVolume(int64_t, std::span<uint8_t>) override { throw refusal_; }
    std::vector<SEntry> List(Node) override { throw refusal_; }
    std::vector<SStream> Streams(Node) override { throw refusal_; }
    Runs RunsOf(const SStreamId&) override { throw refusal_; }
    void Read(const SStreamId&, int64_t, std::span<uint8_t>) override { throw refusal_; }

private:
    SEntry Root() override { throw refusal_; }
    const SEntry* Child(Node, std::wstring_view) override { throw refusal_; }
    void ReadAllocation(int64_t, std::span<uint8_t>) override { throw refusal_; }
    SMoveRules RulesFor(const SStreamId&) override { throw refusal_; }
    void Relocate(const SStreamId&, const SRelocation&) override { throw refusal_; }

    SRefusal refusal_;
};

}  // namespace Rig
