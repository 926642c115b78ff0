#include "KorvaneGUI/filelists/view/ListViewState.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <utility>
#include <vector>

#include "KorvaneGUI/shell/settings/PersistentSettings.h"
#include "WinKit/Format.h"
#include "WinKit/Text.h"

namespace {

constexpr wchar_t kSettingName[] = L"filelist_columns";

std::vector<int> ReadNumbers(std::wstring text) {
    std::ranges::replace_if(
        text, [](wchar_t c) { return c == L'(' || c == L')' || c == L' '; }, L';');
    std::vector<int> numbers;
    for (const std::wstring& token : Split(text, L';', EEmptyPieces::Skip))
        numbers.push_back(std::wcstol(token.c_str(), nullptr, 10));
    return numbers;
}

}  // namespace

std::wstring FormatListViewState(const ListViewState& state) {
    std::wstring text = Format(L"%d;%d;", static_cast<int>(state.sort.column), static_cast<int>(state.sort.order));
    for (const auto& [column, width] : state.widths)
        text += Format(L"(%d;%d);", column, width);
    return text;
}

ListViewState ParseListViewState(std::wstring text) {
    const std::vector<int> numbers = ReadNumbers(std::move(text));
    ListViewState state;
    if (!numbers.empty())
        state.sort.column = static_cast<EFileColumn>(numbers[0]);
    if (numbers.size() > 1)
        state.sort.order = static_cast<ESortOrder>(numbers[1]);
    for (size_t i = 2; i + 1 < numbers.size(); i += 2)
        state.widths[numbers[i]] = numbers[i + 1];
    return state;
}

std::map<int, int> NarrowWidthsToFit(const std::map<int, int>& widths, int room) {
    int64_t total = 0;
    for (const auto& [column, width] : widths)
        total += std::max(width, 0);
    if (total <= room)
        return widths;
    std::map<int, int> narrowed;
    for (const auto& [column, width] : widths)
        narrowed[column] = static_cast<int>(std::max(width, 0) * std::max<int64_t>(room, 0) / total);
    return narrowed;
}

std::optional<ListViewState> CRecallFileListViewConfigurationImpl::Load() {
    std::wstring text;
    if (!PersistentSettings::ReadString(kSettingName, text))
        return std::nullopt;
    return ParseListViewState(std::move(text));
}

void CRecallFileListViewConfigurationImpl::Save(const ListViewState& state) {
    PersistentSettings::WriteString(kSettingName, FormatListViewState(state));
}
