#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KorvaneLib/Public/Common/ExcludedType.h"

enum class EDefragMode : int32_t { SinglePass = 0, LargeFilesToEnd = 1, QuickDefrag = 2 };

// Which files Quick Defrag takes: those that pass every enabled rule.
struct SQuickDefragParameters {
    int32_t fragmentSizeMB = 50;  // a fragment other than the last is smaller than this
    int32_t fragmentCount = 2;    // at least this many fragments
    int32_t minFileSizeMB = 0;
    int32_t maxFileSizeMB = 100;
    bool fragmentSizeEnabled = true;
    bool fragmentCountEnabled = false;
    bool minFileSizeEnabled = false;
    bool maxFileSizeEnabled = false;
    bool customRules = false;  // when clear, the defaults above apply whatever the record holds

    bool operator==(const SQuickDefragParameters&) const = default;
};

struct SLargeFileType {
    std::wstring mask;
    int64_t sizeMB = 0;  // 0 or less admits any size

    bool operator==(const SLargeFileType&) const = default;
};

// The options of one single-pass, Quick Defrag or free-space run.
struct SAdditionalDefragParameters {
    EDefragMode mode = EDefragMode::SinglePass;
    int64_t largeFileMinSizeMB = 0;
    bool selectedTypesOnly = false;  // only files that match largeFileTypes can be large
    bool perTypeSizes = false;       // the size of the matching type counts in place of largeFileMinSizeMB
    bool moveLargeFilesInFreeSpacePass = false;
    std::vector<SLargeFileType> largeFileTypes;
    std::vector<SExcludedType> excludedTypes;
    SQuickDefragParameters quickDefrag;
};

inline void AddLargeFileType(SAdditionalDefragParameters& parameters, std::wstring mask, int64_t sizeMB) {
    parameters.largeFileTypes.push_back({std::move(mask), sizeMB});
}
