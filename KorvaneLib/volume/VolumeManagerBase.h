#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "KorvaneLib/volume/VolumeProperties.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/Signal.h"

class CVolume;

using VolumesMap = std::map<wchar_t, std::shared_ptr<CVolume>>;

// Drive letters as a mask, A in the lowest bit.
using DriveMask = uint32_t;
constexpr DriveMask kAllDrives = 0xFFFFFFFF;

// Knows the fixed, removable and RAM-disk drives. Everything happens on the caller's thread.
class CVolumeManagerBase {
public:
    CVolumeManagerBase();
    virtual ~CVolumeManagerBase();

    // Raised under the manager's lock: a receiver must not wait for another thread that calls the manager.
    Signal<wchar_t, std::shared_ptr<CVolume>> VolumeAddedSignal;
    Signal<wchar_t, std::shared_ptr<CVolume>> VolumeRemovedSignal;

    // Gives the process the privileges to open any file, and keeps empty drives from raising a system dialog.
    virtual void Initialize();

    // Drops the removed drives, then adds or refreshes the arrived ones. The first build is (kAllDrives, 0).
    void RebuildVolumesMap(DriveMask arrivalMask, DriveMask removalMask);

    // Empty when there is no such volume.
    std::shared_ptr<CVolume> GetVolume(wchar_t letter) const;
    VolumesMap GetVolumes() const;

private:
    static std::optional<SVolumeProperties> GetBasicVolumeInfo(wchar_t letter);

    void UpdateVolume(wchar_t letter);
    void AddOrRefreshVolume(const SVolumeProperties& properties);
    void RemoveVolume(wchar_t letter);

    mutable CCriticalSection lock_;
    VolumesMap volumes_;
};
