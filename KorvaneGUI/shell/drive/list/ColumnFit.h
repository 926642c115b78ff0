#pragma once

#include <vector>

// Widths that fill the room without a horizontal scroll bar, where `needed` is what each column's texts take. Columns
// that are too narrow for their texts get what room is spare. When the room is short, columns give up what their texts
// leave over first, and then all give up the same share. The last column takes what is left over.
std::vector<int> FitColumnWidths(const std::vector<int>& designed, const std::vector<int>& needed, int room);
