#pragma once

#include <cstdint>
#include <limits>
#include <string>

// What a file must be like to be found. A value counts only while its filter is on.
struct SSearchParameters {
    struct CException {
        int textId;  // of the string table
    };

    static constexpr int kNoText = -1;
    static constexpr int64_t kLargestValue = std::numeric_limits<int32_t>::max();

    // Throws CException for the first thing that is wrong.
    void Validate() const;

    bool HasSizeOrNameFilter() const { return largerThanOn || smallerThanOn || nameOn; }

    bool nameOn = false;
    bool largerThanOn = false;
    bool smallerThanOn = false;
    bool fragmentsOn = true;
    std::wstring nameMask{};
    int64_t largerThan = 10;  // megabytes
    int64_t smallerThan = 10;
    int64_t minimumFragments = 2;
};

// One line for the user, which leaves the fragment filter out.
std::wstring BuildSummary(const SSearchParameters& criteria);
