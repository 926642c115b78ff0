#pragma once

#include <string>
#include <vector>

// The full paths of what the items name, wildcards expanded, printing a line for each. There is at least one for every
// item and all are on one drive; otherwise PrepareDefragException is thrown.
std::vector<std::wstring> CollectItems(const std::vector<std::wstring>& items);
