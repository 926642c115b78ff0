#pragma once

#include <algorithm>
#include <cstdint>

#include "KorvaneLib/defrag/space/FreeSpaceMap.h"
#include "KorvaneLib/status/StatusReporter.h"
#include "KorvaneLib/volume/Volume.h"

// What all the moves of one run share. The volume is initialised, and the run holds its operation lock.
struct SMoveContext {
    SMoveContext(CVolume& volume, CStatusReporter& reporter) : volume(volume), reporter(reporter), freeSpace(volume) {}

    EOperationType OperationType() const {
        return reporter.LastStatus() ? reporter.LastStatus()->GetOperationType() : EOperationType::None;
    }

    // Sits out a pause. The run reports a stop itself, once it has unwound.
    bool MayGoOn() { return CheckPauseAndAbort(reporter, OperationType(), EReportAbort::No); }

    // The progress that handling so many of the volume's used clusters stands for.
    double ShareOfUsed(int64_t clusters) const {
        const int64_t used = std::max({volume.GetUsedClusters(), clusters, int64_t{1}});
        return static_cast<double>(clusters) / static_cast<double>(used);
    }

    CVolume& volume;
    CStatusReporter& reporter;
    CFreeSpaceMap freeSpace;
    // The moves that the file system refused, in whichever step of the run.
    int refusedMoves = 0;
};

// A run's progress, and how far the step at hand may take it.
struct SProgress {
    double& value;
    double end;

    // Leaves the rest of the way to the steps that follow.
    SProgress Share(double share) const { return {value, value + share * (end - value)}; }
};
