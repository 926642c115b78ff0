#include "KorvaneGUI/shell/frame/ChosenPaths.h"

#include <algorithm>

#include "KorvaneLib/defrag/rules/FileRules.h"
#include "WinKit/Text.h"

// A rule for a folder's own files leaves its sub-folders to be walked, so only rules that reach deeper can cover what
// lies in the folder as a whole.
bool IsFolderExcluded(const std::wstring& folder, const SAdditionalDefragParameters& parameters) {
    using CDefragmentation::IsFileExcluded;
    const bool endsWithSeparator = folder.ends_with(L'\\');
    if (!endsWithSeparator && IsFileExcluded(folder, parameters))
        return true;
    SAdditionalDefragParameters deepRules = parameters;
    std::erase_if(deepRules.excludedTypes,
                  [](const SExcludedType& rule) { return rule.kind == SExcludedType::EKind::Folder && !rule.recurse; });
    return IsFileExcluded(endsWithSeparator ? folder : folder + L'\\', deepRules);
}

bool AreOnOneDrive(const std::vector<std::wstring>& paths) {
    const auto driveOf = [](const std::wstring& path) {
        return path.size() >= 2 && path[1] == L':' ? ToUpper(path[0]) : 0;
    };
    return std::ranges::all_of(
        paths, [&](const std::wstring& path) { return driveOf(path) != 0 && driveOf(path) == driveOf(paths.front()); });
}
