#pragma once

#include <functional>
#include <string>

// Says whether things may be chosen from a folder. An empty filter approves every folder.
using FolderFilter = std::function<bool(const std::wstring& folder)>;

inline bool Approves(const FolderFilter& filter, const std::wstring& folder) {
    return !filter || filter(folder);
}
