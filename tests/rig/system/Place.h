#pragma once

#include <string_view>

#include "tests/rig/system/Mount.h"

namespace Rig {

// Where a path leads, as far as its text tells.
struct SPlace {
    std::shared_ptr<CMount> mount;  // Null when the drive is not the rig's.
    std::wstring path = {};         // Below the root, with neither a leading nor a final backslash.
    std::wstring stream = {};
    bool isVolume = false;
    bool endsInBackslash = false;
    bool isTooLong = false;
    bool isInvalid = false;  // A stream or a wildcard in a folder's name, which Windows refuses.

    // Whether it is for the rig to answer, not for Wine.
    bool IsSimulated() const;
    bool HasWildcards() const;
    std::wstring Folder() const;
    std::wstring Name() const { return path.substr(path.rfind(L'\\') + 1); }

    // Looks the path up as one call of the program.
    SEntry Find(ECall call) const;
};

// Takes Win32 paths of every form, and native ones that begin with "\??\".
SPlace Locate(std::wstring_view path);
SPlace Locate(const wchar_t* path);

}  // namespace Rig
