#include "KorvaneGUI/options/UI/AutoUpdate/UpdateReply.h"

#include <stdexcept>

#include "WinKit/Text.h"

namespace {

constexpr std::string_view kOpening = "$$$|";
constexpr std::string_view kClosing = "|$$$";
constexpr size_t kFlagOffset = kOpening.size();
constexpr size_t kVersionOffset = kFlagOffset + 2;
constexpr size_t kFewestBytes = 12;

bool IsWellFormed(std::string_view text) {
    return text.size() >= kFewestBytes && text.size() <= SUpdateReply::kMostBytes && text.starts_with(kOpening) &&
           text[kFlagOffset + 1] == '|' && text.ends_with(kClosing);
}

}  // namespace

SUpdateReply ParseUpdateReply(std::string_view text) {
    if (!IsWellFormed(text))
        throw std::logic_error("Server returned invalid string");
    text.remove_suffix(kClosing.size());
    return {.isUpdateAvailable = text[kFlagOffset] != '0', .newVersion = Widen(text.substr(kVersionOffset))};
}
