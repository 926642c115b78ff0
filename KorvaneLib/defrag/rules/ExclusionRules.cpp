#include "KorvaneLib/defrag/rules/ExclusionRules.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/Wildcard.h"
#include "KorvaneLib/volume/VolumeUtils.h"
#include "WinKit/LongPath.h"
#include "WinKit/Text.h"

namespace {

std::wstring WithFinalBackslash(const std::wstring& path) {
    return path.ends_with(L'\\') ? path : path + L'\\';
}

bool IsBelow(std::wstring_view path, std::wstring_view folder) {
    return path.size() > folder.size() && EqualsNoCase(path.substr(0, folder.size()), folder);
}

bool IsFolderOnDisk(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(ToExactPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

CExclusionRules::CExclusionRules(const std::vector<SExcludedType>& rules) {
    for (const SExcludedType& rule : rules) {
        const bool isFile = rule.kind == SExcludedType::EKind::File;
        const bool isOneFolder = rule.kind == SExcludedType::EKind::Folder && !rule.recurse;
        rules_.push_back({.patterns = isFile ? std::vector{rule.path} : BuildPathList(rule),
                          .onlyFolder = isOneFolder ? WithFinalBackslash(rule.path) : std::wstring{}});
    }
}

bool CExclusionRules::Excludes(const std::wstring& path) const {
    std::wstring tested = path;
    return std::ranges::any_of(rules_, [&](const SRule& rule) {
        if (!rule.onlyFolder.empty() && IsBelow(tested, rule.onlyFolder)) {
            // The backslash makes a sub-folder count as lying deeper than the folder's own files.
            if (IsFolderOnDisk(tested))
                tested = WithFinalBackslash(tested);
            if (tested.find(L'\\', rule.onlyFolder.size()) != tested.npos)
                return false;
        }
        return std::ranges::any_of(rule.patterns, [&](const std::wstring& mask) {
            return MatchesMask(tested, mask, "CDefragmentation::IsFileExcluded");
        });
    });
}

bool MatchesMask(const std::wstring& path, const std::wstring& mask, const char* logName) {
    try {
        return MatchWildcard(path, mask);
    } catch (const Exceptions::Exception& exception) {
        LOG_AS(logName, 1, L"Exception caught during name matching: %s", exception.Message());
        return false;
    }
}
