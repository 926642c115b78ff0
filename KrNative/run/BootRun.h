#pragma once

#include <memory>
#include <vector>

#include "KrNative/check/IntegrityChecker.h"
#include "KrNative/config/Configuration.h"
#include "KrNative/run/VolumeJob.h"
#include "KrNative/system/KeyboardHandler.h"

namespace Native {

// Defragments a configuration's files, one volume after another. A key press skips the rest of a volume.
class CBootRun {
public:
    explicit CBootRun(const SRunSettings& settings);

    // Every file is added before the first one moves.
    void AddFile(const SProcessingItem& item);
    void Run();

private:
    SVolumeJob* FindOrCreateJob(wchar_t letter);
    void RunJob(SVolumeJob& job);
    bool WaitForWorker(const SVolumeExecutionContext& context);
    void DumpFile(const SProcessingItem& item, const SVolumeJob& job) const;

    const SRunSettings& settings_;
    CKeyboardHandler keyboard_;
    CIntegrityChecker integrity_;
    std::vector<std::unique_ptr<SVolumeJob>> jobs_;
};

}  // namespace Native
