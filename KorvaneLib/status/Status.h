#pragma once

#include <windows.h>  // which renames GetMessage, and must do so for every includer alike

#include <memory>
#include <string>

enum class EOperationType {
    None = 0,
    Analysis = 1,
    FileList = 2,  // the analysis with which a defragmentation begins
    Defrag = 3,
    FreeSpaceDefrag = 4,
    QuickDefrag = 5,
    Verification = 7,
    Search = 8,
    DiskCleanup = 9,
};

inline bool IsAnalysis(EOperationType type) {
    return type == EOperationType::Analysis || type == EOperationType::FileList;
}

enum class EOperationState { None, Started, Running, Paused, Resumed, Aborted, Finished, Failed, FailedByException };

// How an operation is doing. A record never changes, so any thread may read it.
class IStatus {
public:
    virtual bool HasResultDetails() const = 0;
    virtual std::wstring GetText() const = 0;
    virtual std::wstring GetResultText() const = 0;
    // What a running operation is working on, such as a file's path.
    virtual std::wstring GetMessage() const = 0;
    virtual EOperationType GetOperationType() const = 0;
    virtual EOperationState GetState() const = 0;
    // From 0 to 1, while the state is Running.
    virtual double GetProgress() const = 0;
    virtual ~IStatus() = default;
};

using StatusPtr = std::shared_ptr<IStatus>;

// True also when nothing has run yet.
inline bool IsOperationFinished(const StatusPtr& status) {
    return !status || status->GetState() == EOperationState::None || status->GetState() >= EOperationState::Aborted;
}
