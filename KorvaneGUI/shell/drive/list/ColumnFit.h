#pragma once

#include <vector>

// What a column gives up when the room is short, beyond what its texts leave over: the room of a title that is wider
// than the cells, or that of cells which hold names, which read well enough when cut short, down to their title.
enum class ECut { Title, Cells };

// What a column asks for, in pixels: the width that it was designed with, and what its title and its widest cell take.
struct SColumnNeeds {
    int designed;
    int title;
    int cells;
    ECut cut = ECut::Title;
};

// Widths that fill the room without a horizontal scroll bar. Columns that are too narrow for their texts get what room
// is spare. When the room is short, columns give up what their texts leave over first; then titles wider than their
// cells are cut; then names, the last column's first; and then all give up the same share. The last column takes what
// is left over.
std::vector<int> FitColumnWidths(const std::vector<SColumnNeeds>& columns, int room);
