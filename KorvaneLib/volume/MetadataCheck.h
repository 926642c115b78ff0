#pragma once

#include <windows.h>

class CVolume;

// What a volume is said to be when its own records contradict each other.
constexpr HRESULT kVolumeCorrupt = HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);

// NTFS keeps its own files in clusters like any other. A bitmap that shows some of theirs as free has lost track of
// what is in use, and nothing may be moved by it: the volume is then kVolumeCorrupt. FAT keeps its tables and its
// root outside the clusters that files can take, so there is nothing to check there.
HRESULT CheckMetadataIsInUse(const CVolume& volume);

// For the start of a run that moves files.
void ThrowIfMetadataIsShownFree(const CVolume& volume);

// Two files that claim the same cluster contradict each other, and moving either could hand the other's data to it or
// free what the other still holds: both are marked damaged, with a log line for each. Returns how many were marked.
size_t MarkFilesThatShareClusters(CVolume& volume);
