#pragma once

#include "KrNative/system/Nt.h"

namespace Native {

// A failure of the disk or its connection rather than of one file: whatever is tried next on the same volume is
// likely to fail too, and every further move there risks what the earlier ones left. A locked, missing or refused
// file is not one of these.
bool IsDeviceError(NTSTATUS status);

}  // namespace Native
