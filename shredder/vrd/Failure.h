#pragma once

#include <windows.h>

#include <string>

#include "WinKit/Error.h"

// Why a file, folder or drive could not be dealt with.
struct SFailure {
    std::wstring reason;
};

inline void FailWithLastErrorIf(bool failed) {
    if (failed)
        throw SFailure{FormatHResultMessage(LastErrorResult())};
}
