#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Fat {

// The first clusters that a folder's live entries name, its own and its parent's aside, in the order of the entries.
// The bytes are those of the folder as they lie on the disk; a width below 32 has no upper half of a cluster number.
std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder, int width);

}  // namespace Fat
