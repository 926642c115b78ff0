#include "KorvaneGUI/drivemap/settings/DriveMapColorStorage.h"

#include <cwchar>
#include <iterator>

#include "WinKit/Format.h"
#include "WinKit/Text.h"

namespace {

constexpr COLORREF kMissingColor = RGB(0, 0, 0);

constexpr struct {
    COLORREF original, modern;
} kSchemes[] = {
    {RGB(208, 176, 0), RGB(229, 199, 122)},    // PageFile
    {RGB(155, 0, 172), RGB(162, 129, 193)},    // ReservedMftSpace
    {RGB(255, 255, 0), RGB(255, 255, 0)},      // FilesBeingRead
    {RGB(0, 192, 0), RGB(0, 192, 0)},          // FilesBeingWritten
    {RGB(255, 0, 0), RGB(255, 0, 0)},          // not shown
    {RGB(0, 0, 255), RGB(0, 0, 255)},          // not shown
    {RGB(255, 0, 0), RGB(223, 113, 99)},       // Fragmented
    {RGB(255, 60, 60), RGB(253, 143, 129)},    // FragmentedLowOccupancy
    {RGB(0, 0, 255), RGB(93, 138, 183)},       // NotFragmented
    {RGB(125, 125, 255), RGB(133, 168, 213)},  // NotFragmentedLowOccupancy
    {RGB(255, 255, 255), RGB(255, 255, 255)},  // Empty
    {RGB(70, 70, 70), RGB(70, 70, 70)},        // not shown
    {RGB(255, 255, 255), RGB(255, 255, 255)},  // not shown
};

int LeadingNumber(const wchar_t* text) {
    return std::wcstol(text, nullptr, 10);
}

}  // namespace

void CDriveMapColorStorage::UseScheme(EScheme scheme) {
    useScheme_ = true;
    scheme_ = scheme;
}

COLORREF CDriveMapColorStorage::GetColor(EColor slot, bool forceScheme) const {
    if (useScheme_ || forceScheme)
        return GetSchemeColor(slot);
    const auto found = colors_.find(slot);
    return found == colors_.end() ? kMissingColor : found->second;
}

COLORREF CDriveMapColorStorage::GetSchemeColor(EColor slot) const {
    const auto index = static_cast<size_t>(slot);
    if (index >= std::size(kSchemes))
        return kMissingColor;
    const auto& colors = kSchemes[index];
    return scheme_ == EScheme::Original ? colors.original : colors.modern;
}

std::wstring CDriveMapColorStorage::CustomColorsText() const {
    std::wstring text;
    for (const auto& [slot, color] : colors_)
        text += Format(L"%d:%d;", slot, color);
    return text;
}

void CDriveMapColorStorage::ParseCustomColors(std::wstring_view text) {
    if (text.empty())
        return;
    colors_.clear();
    for (const std::wstring& entry : Split(text, L';', EEmptyPieces::Skip)) {
        const size_t colon = entry.find(L':');
        if (colon != std::wstring::npos && colon != 0 && colon + 1 != entry.size())
            colors_[static_cast<EColor>(LeadingNumber(entry.c_str()))] = LeadingNumber(&entry[colon + 1]);
    }
}

void CDriveMapColorStorage::ResetColors() {
    for (size_t index = 0; index < std::size(kSchemes); ++index) {
        const auto slot = static_cast<EColor>(index);
        colors_[slot] = GetSchemeColor(slot);
    }
}
