#pragma once

#include <string>
#include <vector>

#include "KorvaneLib/Public/Common/ExcludedType.h"

// The user's exclusion rules, expanded once for testing many paths.
class CExclusionRules {
public:
    explicit CExclusionRules(const std::vector<SExcludedType>& rules);

    bool Excludes(const std::wstring& path) const;

private:
    struct SRule {
        std::vector<std::wstring> patterns;
        std::wstring onlyFolder;  // with its final backslash, for a rule that leaves out the sub-folders
    };

    std::vector<SRule> rules_;
};

// MatchWildcard, for which a mask that can't be used is logged and matches nothing.
bool MatchesMask(const std::wstring& path, const std::wstring& mask, const char* logName);
