#pragma once

#include <optional>
#include <vector>

// What a column asks for: the width it was designed with, what its texts take, and, for a column whose cells read
// well enough when cut short, what its title takes.
struct SColumnNeeds {
    int designed;
    int needed;
    std::optional<int> cutTo;
};

// Widths that fill the room without a horizontal scroll bar. Columns that are too narrow for their texts get what room
// is spare. When the room is short, columns give up what their texts leave over first; then the columns that may be
// cut give up their texts' room, the last one first, down to their titles; and then all give up the same share. The
// last column takes what is left over.
std::vector<int> FitColumnWidths(const std::vector<SColumnNeeds>& columns, int room);
