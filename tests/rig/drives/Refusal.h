#pragma once

#include <cstdint>

namespace Rig {

// Windows' error codes, for the code that also runs on the host.
enum EError : uint32_t {
    kInvalidFunction = 1,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kWriteProtected = 19,
    kNotReady = 21,
    kInvalidParameter = 87,
    kDiskFull = 112,
    kUnrecognizedVolume = 1005,
    kIoError = 1117,
    kFileCorrupt = 1392,
};

// How a call fails. It never leaves the rig: it becomes the last error or the status of the call.
struct SRefusal {
    uint32_t error;
};

inline void RefuseIf(bool condition, uint32_t error) {
    if (condition)
        throw SRefusal{error};
}

}  // namespace Rig
