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

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& designed, const std::vector<int>& needed, int room) {
    std::vector<int> widths = designed;
    const int total = Sum(designed);
    if (widths.empty() || room <= 0 || total <= 0 || needed.size() != designed.size())
        return widths;
    std::vector<int> slack(widths.size()), shortfall(widths.size());
    for (size_t column = 0; column < widths.size(); ++column) {
        slack[column] = std::max(designed[column] - needed[column], 0);
        shortfall[column] = std::max(needed[column] - designed[column], 0);
    }
    if (total > room) {
        Spread(widths, slack, std::min(total - room, Sum(slack)), -1);
        if (const int shrunk = Sum(widths); shrunk > room) {
            for (int& width : widths)
                width = static_cast<int>(static_cast<long long>(width) * room / shrunk);
        }
    } else {
        Spread(widths, shortfall, std::min(room - total, Sum(shortfall)), 1);
    }
    widths.back() += room - Sum(widths);
    return widths;
}
