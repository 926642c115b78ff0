#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "KorvaneLib/defrag/classic/DefragFileList.h"

class CStatusReporter;
enum class EResultDetail;

// The options and the working state of one run that handles files one by one.
struct SDefragContext {
    bool freeSpacePass = false;
    bool foldersOnly = false;  // files are only measured
    bool buildFileList = false;
    int64_t maxFileClusters = 0;     // longer files are left alone; 0 for no limit
    uint8_t minFragmentDensity = 0;  // files need more extents per hundred clusters than this; 0 for no limit
    std::list<std::wstring> pathListA;
    std::list<std::wstring> pathListB;
    CDefragFileList fileList;
    int64_t processedClusters = 0;
    std::shared_ptr<CStatusReporter> statusReporter;
    int32_t defragmentedCount = 0;
    int32_t failedCount = 0;

    // What the final record says about the files that failed.
    EResultDetail ResultDetail() const;
};
