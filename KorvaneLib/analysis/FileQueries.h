#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/volume/files/File.h"

class CVolume;

// The slow way to learn about a file: asking the file system.
namespace CAnalysis {

// The extents of a file that doesn't open stay as they are. A fragmented file is marked on the volume's map. The result
// is that of the open or of the reading of the extents.
HRESULT GetFileFragmentsAndSize(SFile& file, const std::wstring& path, CVolume& volume);

// The names of the file's named data streams; none when it can't be asked.
std::vector<std::wstring> GetFileStreamsFromFileSystem(const std::wstring& path);

}  // namespace CAnalysis
