#pragma once

#include <windows.h>

#include <memory>

#include "KorvaneLib/volume/clusters/ClusterRange.h"

class CVolume;

// Asks the file system for the clusters that it reserves for the MFT right now. Fails on all but NTFS.
HRESULT GetVolumeMftZone(const std::shared_ptr<CVolume>& volume, SClusterRange& zone);
