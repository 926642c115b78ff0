#include "KorvaneLib/Public/Common/Stopwatch.h"

#include <windows.h>

namespace {

int64_t ReadCounter() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

int64_t GetPerformanceFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER value{};
        return ::QueryPerformanceFrequency(&value) ? value.QuadPart : 0;
    }();
    return frequency;
}

}  // namespace

void CStopwatch::Restart() {
    start_ = ReadCounter();
}

float CStopwatch::GetElapsedSeconds() const {
    const int64_t frequency = GetPerformanceFrequency();
    return frequency == 0 ? 0 : static_cast<float>(static_cast<double>(ReadCounter() - start_) / frequency);
}
