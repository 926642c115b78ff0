#pragma once

#include "tests/rig/system/OpenFile.h"

namespace Rig {

// The errors that callers meet all the time come back here, with or without data. The others are thrown.
struct SControlResult {
    size_t bytes = 0;
    DWORD error = ERROR_SUCCESS;
};

SControlResult Control(COpenFile& file, DWORD code, std::span<const uint8_t> input, std::span<uint8_t> output);

// Whether Wine would answer the control with made-up clusters, where it had better fail.
bool WouldWineInvent(DWORD code);

}  // namespace Rig
