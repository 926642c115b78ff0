#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "WinKit/Event.h"
#include "WinKit/Handle.h"

namespace Verification {

// The child instance that checks a drive, and its output. Nothing here waits for a child that is silent.
class CCheckerProcess {
public:
    explicit CCheckerProcess(wchar_t driveLetter);
    CCheckerProcess(const CCheckerProcess&) = delete;
    CCheckerProcess& operator=(const CCheckerProcess&) = delete;
    // Ends a child that still runs; it only reads the volume, so nothing is left half done.
    ~CCheckerProcess();

    HANDLE Get() const { return process_.Get(); }
    bool HasEnded() const { return ::WaitForSingleObject(Get(), 0) == WAIT_OBJECT_0; }
    bool Terminate() const;

    // Set when TakeLines has something to do.
    HANDLE OutputEvent() const { return readDone_.Get(); }
    // The whole lines, perhaps none, that the output since the last call completes. Nothing when there was no output.
    std::optional<std::vector<std::string>> TakeLines();

private:
    FileHandle OpenPipe();
    void StartRead();

    FileHandle pipe_;
    KernelHandle process_;
    CEvent readDone_{EReset::Manual};
    OVERLAPPED read_{};
    bool reading_ = false;
    std::array<char, 1024> buffer_;
    std::string unfinishedLine_;
};

}  // namespace Verification
