#pragma once

#include <memory>
#include <string>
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
    std::unique_ptr<SVolumeJob> CreateJob(wchar_t letter);
    bool LeaveAtDeviceError(const CVolume& volume, NTSTATUS status);
    void RunJob(SVolumeJob& job);
    bool WaitForWorker(const SVolumeExecutionContext& context);
    void DumpFile(const SProcessingItem& item, const SVolumeJob& job) const;

    const SRunSettings& settings_;
    CKeyboardHandler keyboard_;
    CIntegrityChecker integrity_;
    std::vector<std::unique_ptr<SVolumeJob>> jobs_;
    // The letters of volumes whose disk failed while they were opened.
    std::wstring leftVolumes_;
};

}  // namespace Native
