#pragma once

#include <cstdint>

class CStopwatch {
public:
    CStopwatch() { Restart(); }

    void Restart();

    // 0 on a system without a performance counter.
    float GetElapsedSeconds() const;

private:
    int64_t start_ = 0;
};
