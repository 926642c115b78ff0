#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KorvaneLib/volume/VolumeProperties.h"

class CVolume;
struct SExcludedType;

namespace VolumeUtils {

class CATAIdentifier {
public:
    using IdentifyData = std::array<uint16_t, 256>;

    // The answer of the volume's disk to the ATA command IDENTIFY DEVICE.
    static bool GetIdentifyDevice(wchar_t letter, IdentifyData& data);
};

// False too when the disk doesn't say.
bool IsDriveSSD(wchar_t letter);

// As in "Local Disk (C:)".
std::wstring GetVolumeDisplayName(const SVolumeProperties& properties);

}  // namespace VolumeUtils

bool IsPagingOrHibernationFile(std::wstring_view path, const CVolume& volume);

// The path masks that a rule for a folder or for file types stands for; none for a single file.
std::vector<std::wstring> BuildPathList(const SExcludedType& rule);
