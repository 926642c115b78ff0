#include "KrNative/run/VolumeJob.h"

#include "KrNative/defrag/Defragmentation.h"
#include "KrNative/system/DeviceError.h"
#include "KrNative/system/Logger.h"
#include "KrNative/system/Screen.h"

namespace Native {
namespace {

constexpr std::wstring_view kShortestPath = L"\\??\\C:\\";

bool CanProcess(const SProcessingItem& item) {
    if (item.path.size() < kShortestPath.size()) {
        LOG_AS("ProcessingThreadStub", 1, "File path: %S is too short", item.path);
        return false;
    }
    if (item.operation != EOperation::Defragment) {
        LOG_AS("ProcessingThreadStub", 1, "Unknown operation (code %d)", static_cast<int>(item.operation));
        return false;
    }
    return true;
}

void ReportDeviceError(const CVolume& volume, NTSTATUS status) {
    LOG_AS("ProcessingThreadStub", 1, "Device error on volume %S (0x%x); its other files are skipped", volume.Name(),
           status);
    ScreenPrint("Device error on volume %c: (0x%x); its other files are skipped\n", static_cast<char>(volume.Letter()),
                status);
}

}  // namespace

void ProcessingThreadStub(SProcessingThreadParams& parameters) {
    SVolumeJob& job = parameters.job;
    NTSTATUS firstFailure = kStatusSuccess;
    for (const SProcessingItem& item : job.items) {
        if (!CanProcess(item))
            continue;
        LOG(1, "Beginning defragmentation of %S", item.path);
        ScreenPrint("%S\n", item.path.substr(kPathPrefix.size()));
        const NTSTATUS status = CDefragmentation::DefragmentFile(job.context, item.path, parameters.fragments);
        LOG(1, "Defragmentation finished (0x%x)", status);
        if (NT_SUCCESS(firstFailure) && !NT_SUCCESS(status))
            firstFailure = status;
        if (status == kStatusCancelled)
            break;
        if (IsDeviceError(status)) {
            ReportDeviceError(job.context.volume, status);
            firstFailure = status;
            break;
        }
    }
    job.context.Finish(firstFailure);
}

}  // namespace Native
