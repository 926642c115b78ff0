#include "KrNative/run/BootRun.h"

#include "KrNative/check/FileInformationDumper.h"
#include "KrNative/system/Logger.h"
#include "KrNative/system/Screen.h"

namespace Native {
namespace {

constexpr std::string_view kOperation = "NativeMain";
constexpr ULONG kPollMilliseconds = 100;

wchar_t ToUpper(wchar_t letter) {
    return letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter;
}

std::unique_ptr<SVolumeJob> CreateJob(wchar_t letter) {
    const std::wstring name = std::wstring(kPathPrefix) + letter + L':';
    auto job = std::make_unique<SVolumeJob>();
    if (!job->context.volume.Initialize(name)) {
        LOG_AS(kOperation, 1, "Failed to initialize volume %S", name);
        return nullptr;
    }
    FlushBuffers(job->context.volume);
    ScreenPrint("Initialized Volume %c:\n", static_cast<char>(letter));
    LOG_AS(kOperation, 1, "Successfully initialized volume %S", name);
    if (!job->context.Initialize()) {
        LOG_AS(kOperation, 1, "Failed to initialize processing context");
        return nullptr;
    }
    return job;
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
    auto job = CreateJob(letter);
    return job ? jobs_.emplace_back(std::move(job)).get() : nullptr;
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
