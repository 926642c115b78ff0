#include "KrNative/run/BootRun.h"

#include "KrNative/check/FileInformationDumper.h"
#include "KrNative/system/DeviceError.h"
#include "KrNative/system/Logger.h"
#include "KrNative/system/Screen.h"

namespace Native {
namespace {

constexpr std::string_view kOperation = "NativeMain";
constexpr ULONG kPollMilliseconds = 100;

wchar_t ToUpper(wchar_t letter) {
    return letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter;
}

void AbortWorker(SVolumeExecutionContext& context, const CThread& worker) {
    context.Cancel();
    ScreenPrint("Aborting...\n");
    LOG_AS(kOperation, 1, "Aborting...");
    worker.Wait();
    LOG_AS(kOperation, 1, "Processing aborted on user request");
}

}  // namespace

CBootRun::CBootRun(const SRunSettings& settings) : settings_(settings) {
    keyboard_.Initialize();
}

void CBootRun::AddFile(const SProcessingItem& item) {
    if (item.path.size() <= kPathPrefix.size()) {
        LOG_AS(kOperation, 1, "File path: %S is too short", item.path);
        return;
    }
    if (settings_.checkIntegrity)
        integrity_.AddFile(item.path);
    if (SVolumeJob* job = FindOrCreateJob(ToUpper(item.path[kPathPrefix.size()]))) {
        job->items.push_back(item);
        DumpFile(item, *job);
    }
}

SVolumeJob* CBootRun::FindOrCreateJob(wchar_t letter) {
    for (const auto& job : jobs_) {
        if (job->context.volume.Letter() == letter)
            return job.get();
    }
    if (leftVolumes_.find(letter) != std::wstring::npos)
        return nullptr;
    auto job = CreateJob(letter);
    return job ? jobs_.emplace_back(std::move(job)).get() : nullptr;
}

// A volume that cannot be opened is tried again for its next file, unless its disk failed.
std::unique_ptr<SVolumeJob> CBootRun::CreateJob(wchar_t letter) {
    const std::wstring name = std::wstring(kPathPrefix) + letter + L':';
    auto job = std::make_unique<SVolumeJob>();
    CVolume& volume = job->context.volume;
    if (const NTSTATUS status = volume.Initialize(name); !NT_SUCCESS(status)) {
        LOG_AS(kOperation, 1, "Failed to initialize volume %S", name);
        LeaveAtDeviceError(volume, status);
        return nullptr;
    }
    if (LeaveAtDeviceError(volume, FlushBuffers(volume)))
        return nullptr;
    ScreenPrint("Initialized Volume %c:\n", static_cast<char>(letter));
    LOG_AS(kOperation, 1, "Successfully initialized volume %S", name);
    if (!job->context.Initialize()) {
        LOG_AS(kOperation, 1, "Failed to initialize processing context");
        return nullptr;
    }
    return job;
}

// Whatever else is tried on a disk that has failed would meet the same failure, or make worse what it left, so its
// volume is left for the rest of the run.
bool CBootRun::LeaveAtDeviceError(const CVolume& volume, NTSTATUS status) {
    if (!IsDeviceError(status))
        return false;
    LOG_AS(kOperation, 1, "Device error on volume %S (0x%x); its files are skipped", volume.Name(), status);
    ScreenPrint("Device error on volume %c: (0x%x); its files are skipped\n", static_cast<char>(volume.Letter()),
                status);
    leftVolumes_.push_back(volume.Letter());
    return true;
}

void CBootRun::Run() {
    for (auto& job : std::exchange(jobs_, {})) {
        RunJob(*job);
        job.reset();
    }
    integrity_.PerformCheck();
}

void CBootRun::RunJob(SVolumeJob& job) {
    SProcessingThreadParams parameters{job};
    CThread worker;
    NTSTATUS status = worker.Start<ProcessingThreadStub>(parameters);
    if (NT_SUCCESS(status)) {
        if (!WaitForWorker(job.context))
            return AbortWorker(job.context, worker);
        worker.Wait();
        status = job.context.Status();
    }

    if (NT_SUCCESS(status))
        LOG_AS(kOperation, 1, "Processing finished successfully...");
    else
        LOG_AS(kOperation, 1, "Processing failed (0x%x)", status);
    for (const SProcessingItem& item : job.items)
        DumpFile(item, job);
}

// False when a key with a character comes first.
bool CBootRun::WaitForWorker(const SVolumeExecutionContext& context) {
    do {
        if (keyboard_.ReadKey(kPollMilliseconds) > 0)
            return false;
    } while (!context.WaitUntilFinished(keyboard_.IsListening() ? 0 : kPollMilliseconds));
    return true;
}

void CBootRun::DumpFile(const SProcessingItem& item, const SVolumeJob& job) const {
    if (settings_.dumpFileInformation)
        LOG_AS(kOperation, 1, "%s", CFileInformationDumper::GetFileInformationString(item.path, job.context.volume));
}

}  // namespace Native
