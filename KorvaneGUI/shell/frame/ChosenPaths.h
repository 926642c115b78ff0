#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/defrag/DefragParameters.h"

// Whether the rules cover all that the folder holds. The folder browser names a folder without its final backslash,
// while a rule for a folder covers what lies in it.
bool IsFolderExcluded(const std::wstring& folder, const SAdditionalDefragParameters& parameters);

// Whether every path starts with the first one's drive letter, in either case.
bool AreOnOneDrive(const std::vector<std::wstring>& paths);
