#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

namespace Fat {

// Reads the volume's bytes from the offset, whole sectors at a time. A read that fails is made again, as a disk that
// fails now and then often gives the same sectors on the next try; one that keeps failing is thrown as its HRESULT.
void ReadVolumeBytes(HANDLE volume, int64_t offset, std::span<uint8_t> bytes);

}  // namespace Fat
