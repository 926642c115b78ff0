#pragma once

#include <cstdint>
#include <string>

#include "KorvaneLib/volume/files/ExtentList.h"

// What an analysis found out about one file, folder or named stream.
struct SFile {
    std::wstring name;  // without its folder; "file:stream" for a stream
    bool isDirectory = false;
    bool sizeUnknown = false;  // the file could not be asked, so the size is that of its directory entry, or 0
    int64_t size = 0;
    ExtentList extents;
};
