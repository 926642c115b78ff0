#pragma once

#include <vector>

// Widths that fill the room without a horizontal scroll bar: the last column takes what is left over, and columns
// that are wider together than the room all give up the same share.
std::vector<int> FitColumnWidths(const std::vector<int>& designed, int room);
