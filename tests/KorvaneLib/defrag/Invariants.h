#pragma once

#include <cstdint>

#include "tests/KorvaneLib/defrag/TestDrive.h"

struct SRandomDrive {
    uint32_t seed = 1;
    int64_t clusters = 2000;
    int fullPercent = 60;
    // Unmovable, locked, excluded and sparse files, clusters without an owner, and an MFT zone.
    bool awkward = true;
};

Rig::SLayout RandomLayout(const SRandomDrive& wish);

// What holds after any run, however it ended.
void CheckInvariants(const CTestDrive& test, EMethod method);
