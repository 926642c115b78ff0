#include "KorvaneGUI/options/schedule/StartTimeFormat.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <vector>

namespace {

constexpr wchar_t kQuote = L'\'';
constexpr wchar_t kFieldLetters[] = L"hHmst";
constexpr wchar_t kSeconds = L's';
constexpr wchar_t kFirstNonAscii = 0x80;

bool IsFieldLetter(wchar_t letter) {
    return std::wstring_view(kFieldLetters).find(letter) != std::wstring_view::npos;
}

// Fields, such as "mm", and the literal text between them, quoted parts included.
std::vector<std::wstring> SplitPicture(const std::wstring& picture) {
    std::vector<std::wstring> pieces;
    for (size_t start = 0; start < picture.size();) {
        size_t end = start;
        if (IsFieldLetter(picture[start])) {
            end = picture.find_first_not_of(picture[start], start);
        } else {
            for (bool quoted = false; end < picture.size() && (quoted || !IsFieldLetter(picture[end])); ++end)
                quoted ^= picture[end] == kQuote;
        }
        end = std::min(end, picture.size());
        pieces.push_back(picture.substr(start, end - start));
        start = end;
    }
    return pieces;
}

bool IsField(const std::wstring& piece) {
    return IsFieldLetter(piece.front());
}

// Not merely a separator such as ":" or " ", but a word such as " min ", in any script.
bool IsUnit(const std::wstring& piece) {
    const auto isSeparator = [](wchar_t c) {
        return c == kQuote || std::iswspace(c) || (c < kFirstNonAscii && std::iswpunct(c));
    };
    return !std::ranges::all_of(piece, isSeparator);
}

}  // namespace

std::wstring WithoutSeconds(const std::wstring& picture) {
    std::vector<std::wstring> pieces = SplitPicture(picture);
    const auto seconds =
        std::ranges::find_if(pieces, [](const std::wstring& piece) { return piece.front() == kSeconds; });
    if (seconds == pieces.end())
        return picture;
    const auto next = seconds + 1;
    auto first = seconds;
    auto last = next;
    if (next != pieces.end() && !IsField(*next) && IsUnit(*next))
        last = next + 1;
    else if (seconds != pieces.begin() && !IsField(*(seconds - 1)))
        first = seconds - 1;
    pieces.erase(first, last);

    std::wstring shortened;
    for (const std::wstring& piece : pieces)
        shortened += piece;
    return shortened;
}
