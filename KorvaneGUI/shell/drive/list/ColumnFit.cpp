#include "KorvaneGUI/shell/drive/list/ColumnFit.h"

#include <algorithm>
#include <numeric>

namespace {

int Sum(const std::vector<int>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// Moves `amount` among the columns in proportion to their shares, of which it is at most the sum.
void Spread(std::vector<int>& widths, const std::vector<int>& shares, int amount, int sign) {
    const int total = Sum(shares);
    if (total <= 0 || amount <= 0)
        return;
    int left = amount;
    for (size_t column = 0; column < widths.size() && left > 0; ++column) {
        const int part =
            std::min(left, static_cast<int>((static_cast<long long>(shares[column]) * amount + total - 1) / total));
        widths[column] += sign * part;
        left -= part;
    }
}

int Needed(const SColumnNeeds& column) {
    return std::max(column.title, column.cells);
}

// From the last column to the first, as the first one names the row.
void Cut(std::vector<int>& widths, const std::vector<SColumnNeeds>& columns, ECut cut, int room) {
    for (size_t column = columns.size(); column-- > 0 && Sum(widths) > room;) {
        const SColumnNeeds& needs = columns[column];
        const int least = cut == ECut::Title ? needs.cells : needs.title;
        if (needs.cut == cut)
            widths[column] -= std::min(Sum(widths) - room, std::max(widths[column] - least, 0));
    }
}

void ShrinkAll(std::vector<int>& widths, int room) {
    if (const int total = Sum(widths); total > room) {
        for (int& width : widths)
            width = static_cast<int>(static_cast<long long>(width) * room / total);
    }
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<SColumnNeeds>& columns, int room) {
    std::vector<int> widths, slack, shortfall;
    for (const auto& column : columns) {
        widths.push_back(column.designed);
        slack.push_back(std::max(column.designed - Needed(column), 0));
        shortfall.push_back(std::max(Needed(column) - column.designed, 0));
    }
    const int total = Sum(widths);
    if (widths.empty() || room <= 0 || total <= 0)
        return widths;
    if (total > room) {
        Spread(widths, slack, std::min(total - room, Sum(slack)), -1);
        Cut(widths, columns, ECut::Title, room);
        Cut(widths, columns, ECut::Cells, room);
        ShrinkAll(widths, room);
    } else {
        Spread(widths, shortfall, std::min(room - total, Sum(shortfall)), 1);
    }
    widths.back() += room - Sum(widths);
    return widths;
}
