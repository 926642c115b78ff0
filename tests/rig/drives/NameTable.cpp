#include "tests/rig/drives/NameTable.h"

#include <bit>

#include "tests/rig/drives/Drive.h"

namespace Rig {

uint64_t CNameTable::HashOf(Node folder, std::wstring_view name) {
    constexpr uint64_t kPrime = 0x100000001B3;
    uint64_t hash = 0xCBF29CE484222325 ^ folder;
    for (const wchar_t character : name)
        hash = (hash ^ static_cast<uint64_t>(FoldCase(character))) * kPrime;
    // The low bits choose the slot, so the high ones that the multiplications stirred are folded into them.
    return hash ^ (hash >> 29);
}

void CNameTable::Insert(uint64_t hash, Node node) {
    // At most half full, so that a search for a missing name soon meets an empty slot.
    if ((taken_ + 1) * 2 > slots_.size())
        Rebuild(std::max<size_t>(16, std::bit_ceil((taken_ + 1) * 4)));
    size_t at = hash & Mask();
    while (slots_[at].node != kEmpty && slots_[at].node != kErased)
        at = (at + 1) & Mask();
    taken_ += slots_[at].node == kEmpty ? 1 : 0;
    slots_[at] = {hash, node};
}

void CNameTable::Erase(uint64_t hash, Node node) {
    if (slots_.empty())
        return;
    for (size_t at = hash & Mask(); slots_[at].node != kEmpty; at = (at + 1) & Mask()) {
        if (slots_[at].node == node) {
            slots_[at].node = kErased;
            return;
        }
    }
}

void CNameTable::Reserve(size_t nodes) {
    if (nodes * 2 > slots_.size())
        Rebuild(std::bit_ceil(nodes * 2));
}

void CNameTable::Rebuild(size_t slots) {
    std::vector<SSlot> old(slots, SSlot{});
    old.swap(slots_);
    taken_ = 0;
    for (const SSlot& slot : old) {
        if (slot.node == kEmpty || slot.node == kErased)
            continue;
        size_t at = slot.hash & Mask();
        while (slots_[at].node != kEmpty)
            at = (at + 1) & Mask();
        slots_[at] = slot;
        ++taken_;
    }
}

}  // namespace Rig
