#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tests/rig/drives/IDrive.h"

namespace Rig {

// The nodes of a tree by their folder and their name, whatever its case. A lookup probes one flat table, where a map of
// strings would follow a pointer to a node and another to its key, so large drives stay quick to search. It keeps no
// names: the caller tells whether a node is the one sought.
class CNameTable {
public:
    static uint64_t HashOf(Node folder, std::wstring_view name);

    template <typename IsSought>
    std::optional<Node> Find(uint64_t hash, IsSought isSought) const {
        if (slots_.empty())
            return std::nullopt;
        for (size_t at = hash & Mask(); slots_[at].node != kEmpty; at = (at + 1) & Mask()) {
            if (slots_[at].hash == hash && slots_[at].node != kErased && isSought(slots_[at].node))
                return slots_[at].node;
        }
        return std::nullopt;
    }

    void Insert(uint64_t hash, Node node);
    void Erase(uint64_t hash, Node node);
    void Reserve(size_t nodes);

private:
    static constexpr Node kEmpty = UINT64_MAX;
    static constexpr Node kErased = UINT64_MAX - 1;

    struct SSlot {
        uint64_t hash = 0;
        Node node = kEmpty;
    };

    size_t Mask() const { return slots_.size() - 1; }
    void Rebuild(size_t slots);

    std::vector<SSlot> slots_;
    size_t taken_ = 0;  // the erased slots too, which end no search
};

}  // namespace Rig
