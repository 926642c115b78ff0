#include "tests/rig/drives/Drive.h"

#include <algorithm>

#include "tests/rig/drives/Bitmap.h"
#include "tests/rig/drives/Refusal.h"
#include "tests/rig/drives/Runs.h"

#ifdef _WIN32
#include "WinKit/Text.h"
#else
#include <cwctype>
constexpr auto ToUpper = std::towupper;
#endif

namespace Rig {

void CDrive::ReadBitmap(int64_t firstByte, std::span<uint8_t> bits) {
    ReadAllocation(firstByte, bits);
    supervisor_.MarkWithheld(firstByte * 8, bits);
    // NTFS pads the last byte with used clusters, which callers must not count.
    MarkClusters(bits, {info_.clusters - firstByte * 8, 7}, true);
}

Runs CDrive::FreeRuns() {
    Bytes bitmap(DivideRoundingUp(info_.clusters, 8));
    ReadBitmap(0, bitmap);
    return FindFreeRuns(bitmap, info_.clusters);
}

int64_t CDrive::ClustersMoved() const {
    int64_t clusters = 0;
    for (const SMoveRecord& move : moves_)
        clusters += move.target.count;
    return clusters;
}

// Every file's open and every question about it comes here, so the walk allocates nothing until it copies the entry
// found: on a large drive those allocations cost more than the search.
SEntry CDrive::Find(const std::wstring& path) {
    const SEntry root = Root();
    const SEntry* entry = &root;
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        RefuseIf(!entry->IsFolder(), kPathNotFound);
        entry = Child(entry->node, std::wstring_view(path).substr(start, end - start));
        RefuseIf(!entry, end == path.size() ? kFileNotFound : kPathNotFound);
        start = end + 1;
    }
    return *entry;
}

void CDrive::Move(const SStreamId& stream, int64_t vcn, int64_t lcn, int64_t count) {
    const SMoveRules rules = RulesFor(stream);
    RefuseIf(vcn < rules.firstMovableVcn || lcn < 0 || count <= 0, kInvalidParameter);

    const int64_t firstVcn = vcn / rules.unit * rules.unit;
    const int64_t endVcn = DivideRoundingUp(vcn + count, rules.unit) * rules.unit;
    const SRelocation relocation = PlanMove(RunsOf(stream), firstVcn, endVcn, lcn);
    const SRun& target = relocation.target;
    if (target.count == 0)
        return;
    RefuseIf(lcn > info_.clusters - target.count, kInvalidParameter);
    RefuseIf(!IsFree(target) || !supervisor_.MayOccupy(target), info_.IsFat() ? kInvalidParameter : kAccessDenied);

    Relocate(stream, relocation);
    supervisor_.NoteVacated(relocation.sources);
    moves_.push_back({stream.node, firstVcn, target});
}

CDrive::SRelocation CDrive::PlanMove(const Runs& runs, int64_t firstVcn, int64_t endVcn, int64_t lcn) {
    SRelocation plan{.sources = {}, .target = {lcn, 0}, .result = Slice(runs, 0, firstVcn)};
    for (const SRun& run : Slice(runs, firstVcn, endVcn)) {
        if (run.lcn == kHole) {
            Append(plan.result, run);
            continue;
        }
        plan.sources.push_back(run);
        Append(plan.result, {plan.target.End(), run.count});
        plan.target.count += run.count;
    }
    for (const SRun& run : Slice(runs, endVcn))
        Append(plan.result, run);
    return plan;
}

bool CDrive::IsFree(SRun run) {
    const SRun inWindow{run.lcn % 8, run.count};
    Bytes window(DivideRoundingUp(inWindow.End(), 8));
    ReadAllocation(run.lcn / 8, window);
    return AreFree(window, inWindow);
}

wchar_t FoldCase(wchar_t character) {
    if (character < L'a')
        return character;
    return character <= L'z' ? static_cast<wchar_t>(character - L'a' + L'A') : static_cast<wchar_t>(ToUpper(character));
}

std::wstring FoldCase(std::wstring name) {
    for (wchar_t& character : name)
        character = FoldCase(character);
    return name;
}

bool AreEqualFolded(std::wstring_view a, std::wstring_view b) {
    return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return x == y || FoldCase(x) == FoldCase(y); });
}

}  // namespace Rig
