#include "KorvaneLib/Public/Common/text/Wildcard.h"

#include <string>

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "WinKit/Format.h"
#include "WinKit/Text.h"

namespace {

bool Matches(wchar_t character, wchar_t pattern) {
    return pattern == L'?' || pattern == character || ToUpper(pattern) == ToUpper(character);
}

}  // namespace

bool MatchWildcard(std::wstring_view name, std::wstring_view mask) {
    if (name.empty() || mask.empty()) {
        throw Exceptions::Exception(
            Format(L"Invalid parameters (%s, %d, %s, %d, %d)", std::wstring{name}, 0, std::wstring{mask}, 0, 0));
    }

    // After a mismatch only the latest star has to take one more character: it covers whatever earlier ones could.
    size_t inMask = 0;
    size_t maskAfterStar = 0;
    size_t nameAfterStar = 0;
    for (size_t inName = 0; inName < name.size();) {
        if (inMask < mask.size() && mask[inMask] == L'*') {
            maskAfterStar = ++inMask;
            nameAfterStar = inName;
        } else if (inMask < mask.size() && Matches(name[inName], mask[inMask])) {
            ++inName;
            ++inMask;
        } else if (maskAfterStar > 0) {
            inMask = maskAfterStar;
            inName = ++nameAfterStar;
        } else {
            return false;
        }
    }
    return mask.find_first_not_of(L'*', inMask) == mask.npos;
}
