#pragma once

#include <string>

#include "KrNative/defrag/Volume.h"

namespace Native {

class CFileInformationDumper {
public:
    // The log's line about a file's clusters and fragments; empty when they cannot be read.
    static std::string GetFileInformationString(const std::wstring& path, const CVolume& volume);
};

}  // namespace Native
