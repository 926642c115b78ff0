#include "tests/rig/drives/Runs.h"

#include <algorithm>

namespace Rig {

void Append(Runs& runs, SRun run) {
    if (run.count <= 0)
        return;
    if (!runs.empty() && run.lcn == (runs.back().lcn == kHole ? kHole : runs.back().End()))
        runs.back().count += run.count;
    else
        runs.push_back(run);
}

Runs Slice(const Runs& runs, int64_t firstVcn, int64_t endVcn) {
    Runs slice;
    int64_t vcn = 0;
    for (const SRun& run : runs) {
        const int64_t from = std::max(vcn, firstVcn);
        const int64_t to = std::min(vcn + run.count, endVcn);
        Append(slice, {run.lcn == kHole ? kHole : run.lcn + from - vcn, to - from});
        vcn += run.count;
    }
    return slice;
}

Runs WithoutHoles(Runs runs) {
    std::erase_if(runs, [](const SRun& run) { return run.lcn == kHole; });
    return runs;
}

int64_t Length(const Runs& runs) {
    int64_t length = 0;
    for (const SRun& run : runs)
        length += run.count;
    return length;
}

int CountFragments(const Runs& runs) {
    Runs fragments;
    for (const SRun& run : WithoutHoles(runs))
        Append(fragments, run);
    return static_cast<int>(fragments.size());
}

std::string Describe(const Runs& runs) {
    std::string text;
    for (const SRun& run : runs) {
        text += text.empty() ? "" : " ";
        text += run.lcn == kHole ? "hole" : std::to_string(run.lcn);
        text += '+';
        text += std::to_string(run.count);
    }
    return text;
}

}  // namespace Rig
