#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Fat {

// The first clusters that a folder's live entries name, its own and its parent's aside, in the order of the entries.
// The bytes are those of the folder as they lie on the disk; a width below 32 has no upper half of a cluster number.
std::vector<uint32_t> FirstClustersOfEntries(std::span<const uint8_t> folder, int width);

// Whether the bytes of a folder's first cluster begin with the entry that names the folder itself, as every folder but
// the root's does: Yes, No, or Unknown for a cluster that is all zeros, which tells nothing.
enum class EOwnEntry { Yes, No, Unknown };
EOwnEntry FindOwnEntry(std::span<const uint8_t> firstCluster, uint32_t cluster, int width);

}  // namespace Fat
