#pragma once

#include <vector>

#include "KrNative/config/Configuration.h"
#include "KrNative/defrag/FileFragments.h"
#include "KrNative/defrag/VolumeExecutionContext.h"

namespace Native {

// The listed files of one volume.
struct SVolumeJob {
    std::vector<SProcessingItem> items;
    SVolumeExecutionContext context;
};

struct SProcessingThreadParams {
    SVolumeJob& job;
    SFileFragmentsInfo fragments;
};

// The worker of one volume. It finishes with the status of its first failure; a device error ends the volume's run
// with that error, while a file that fails only costs itself.
void ProcessingThreadStub(SProcessingThreadParams& parameters);

}  // namespace Native
