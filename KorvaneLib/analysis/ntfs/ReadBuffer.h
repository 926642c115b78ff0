#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "KorvaneLib/analysis/ntfs/format/BootSector.h"

// Memory for raw reads of a volume, which some drivers take only when it is aligned to a sector.
class CReadBuffer {
public:
    // Valid until the next call.
    std::span<uint8_t> Take(size_t size) {
        if (size > sectors_.size() * sizeof(SSector))
            sectors_.resize((size + sizeof(SSector) - 1) / sizeof(SSector));
        return {reinterpret_cast<uint8_t*>(sectors_.data()), size};
    }

private:
    struct alignas(Ntfs::kMaxSectorSize) SSector {
        uint8_t bytes[Ntfs::kMaxSectorSize];
    };

    std::vector<SSector> sectors_;
};
