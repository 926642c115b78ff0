#include "KorvaneGUI/shell/frame/ChosenPaths.h"

#include <algorithm>

#include "KorvaneLib/defrag/rules/FileRules.h"
#include "WinKit/Text.h"

bool IsFolderExcluded(const std::wstring& folder, const SAdditionalDefragParameters& parameters) {
    using CDefragmentation::IsFileExcluded;
    return IsFileExcluded(folder, parameters) ||
           (!folder.ends_with(L'\\') && IsFileExcluded(folder + L'\\', parameters));
}

bool AreOnOneDrive(const std::vector<std::wstring>& paths) {
    const auto driveOf = [](const std::wstring& path) {
        return path.size() >= 2 && path[1] == L':' ? ToUpper(path[0]) : 0;
    };
    return std::ranges::all_of(
        paths, [&](const std::wstring& path) { return driveOf(path) != 0 && driveOf(path) == driveOf(paths.front()); });
}
