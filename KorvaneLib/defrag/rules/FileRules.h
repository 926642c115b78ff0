#pragma once

#include <windows.h>

#include <string>

#include "KorvaneLib/defrag/DefragParameters.h"

namespace CCommon {

// Whether the path names a file that boot code or the kernel finds by its place on the disk.
bool IsUnmovableFile(const std::wstring& path);

bool IsFolder(HANDLE file);

}  // namespace CCommon

namespace CDefragmentation {

// Whether one of the user's exclusion rules covers the path.
bool IsFileExcluded(const std::wstring& path, const SAdditionalDefragParameters& parameters);

}  // namespace CDefragmentation
