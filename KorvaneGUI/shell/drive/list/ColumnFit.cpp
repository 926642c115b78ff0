#include "KorvaneGUI/shell/drive/list/ColumnFit.h"

#include <numeric>

std::vector<int> FitColumnWidths(const std::vector<int>& designed, int room) {
    std::vector<int> widths = designed;
    const int total = std::accumulate(designed.begin(), designed.end(), 0);
    if (widths.empty() || room <= 0 || total <= 0)
        return widths;
    if (total > room) {
        for (int& width : widths)
            width = static_cast<int>(static_cast<long long>(width) * room / total);
    }
    widths.back() += room - std::accumulate(widths.begin(), widths.end(), 0);
    return widths;
}
