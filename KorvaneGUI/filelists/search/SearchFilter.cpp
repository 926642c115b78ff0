#include "KorvaneGUI/filelists/search/SearchFilter.h"

#include <utility>

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/Public/Common/text/Wildcard.h"
#include "KorvaneLib/res/StringIds.h"

namespace {

constexpr int64_t kMegabyte = 1 << 20;

// A mask is looked for anywhere in a name, except at an end where it has a wildcard of its own.
std::wstring OpenAtBothEnds(const std::wstring& mask) {
    const auto star = [](wchar_t end) { return end == L'*' || end == L'?' ? L"" : L"*"; };
    return star(mask.front()) + mask + star(mask.back());
}

bool Fits(std::wstring_view name, std::wstring_view mask) {
    try {
        return MatchWildcard(name, mask);
    } catch (const Exceptions::Exception& exception) {
        LOG_AS("CFileSearcher::RunSearch", 1, L"Exception caught during name matching: %s", exception.Message());
        return false;
    }
}

}  // namespace

CSearchFilter::CSearchFilter(SSearchParameters criteria) : criteria_(std::move(criteria)) {
    if (criteria_.nameOn) {
        criteria_.nameMask = OpenAtBothEnds(criteria_.nameMask);
        maskFitsFolderLabel_ = Fits(LoadText(IDS_FOLDER_ENTRY), criteria_.nameMask);
    }
}

bool CSearchFilter::Matches(const FileCollection::Item& item) const {
    const bool isRoot = !item.parent;
    return !isRoot && (!criteria_.fragmentsOn || item.fragmentCount >= criteria_.minimumFragments) &&
           (!criteria_.largerThanOn || item.size > criteria_.largerThan * kMegabyte) &&
           (!criteria_.smallerThanOn || item.size < criteria_.smallerThan * kMegabyte) &&
           (!criteria_.nameOn || MatchesName(item));
}

bool CSearchFilter::MatchesName(const FileCollection::Item& item) const {
    return (item.isFolder && maskFitsFolderLabel_) || Fits(item.name, criteria_.nameMask);
}
