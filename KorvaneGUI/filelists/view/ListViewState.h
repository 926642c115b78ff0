#pragma once

#include <map>
#include <optional>
#include <string>

#include "KorvaneGUI/filelists/view/RecordOrder.h"

struct ListViewState {
    std::map<int, int> widths;  // in pixels, by column
    SSortState sort{EFileColumn::Name, ESortOrder::Unmarked};
};

// "2;0;(0;180);(1;28);" is sort column 2, order 0, and the widths of two columns.
std::wstring FormatListViewState(const ListViewState& state);
// Takes what it can from any text.
ListViewState ParseListViewState(std::wstring text);

// The widths narrowed in proportion until together they take no more than the room, which a list with nothing to scroll
// to shows in place of its own.
std::map<int, int> NarrowWidthsToFit(const std::map<int, int>& widths, int room);

// The layout that the file lists start with.
namespace CRecallFileListViewConfigurationImpl {

std::optional<ListViewState> Load();
void Save(const ListViewState& state);

}  // namespace CRecallFileListViewConfigurationImpl
