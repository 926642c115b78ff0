#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KorvaneLib/volume/files/ExtentList.h"
#include "WinKit/Handle.h"

class CVolume;

// What the file system gives as the place of a hole.
constexpr int64_t kHoleLcn = -1;

// Clusters that follow one another both in a file and on the volume.
struct SFileRun {
    int64_t vcn = 0;
    int64_t lcn = 0;
    int64_t count = 0;
};

// None of these calls follows a link: they are about the link's own clusters.

// Opens a file or folder without access to its data, which even files in use allow. On failure see the last error.
FileHandle OpenFileForQuery(const std::wstring& path);

// Opens a file or folder with the access that moving it takes.
HRESULT OpenFileForDefrag(const std::wstring& path, FileHandle& file);

// Asks the file system where the file lies. The list counts as loaded even after a failure, and holds what was read.
HRESULT GetFileLocation(HANDLE file, ExtentList& extents, const CVolume& volume);

// The allocated runs in file order, which unlike extents show where the holes are.
HRESULT GetFileRuns(HANDLE file, std::vector<SFileRun>& runs, const CVolume& volume);

// For the paging and hibernation files, which don't open, the answer is what the last analysis found.
HRESULT GetFileLocationByPath(const std::wstring& path, ExtentList& extents, const CVolume& volume);

// GetFileLocation, after which a fragmented file shows as such on the volume's map.
HRESULT ReloadFileLocation(HANDLE file, ExtentList& extents, CVolume& volume);
