#include "KorvaneLib/defrag/singlepass/ObstacleMap.h"

#include <algorithm>
#include <iterator>

std::optional<int64_t> CObstacleMap::AtOrAbove(int64_t lcn) const {
    if (AtOrBelow(lcn) == lcn)
        return lcn;
    const auto above = endByStart_.upper_bound(lcn);
    return above != endByStart_.end() ? std::optional{above->first} : std::nullopt;
}

std::optional<int64_t> CObstacleMap::AtOrBelow(int64_t lcn) const {
    const auto above = endByStart_.upper_bound(lcn);
    return above != endByStart_.begin() ? std::optional{std::min(lcn, std::prev(above)->second - 1)} : std::nullopt;
}
