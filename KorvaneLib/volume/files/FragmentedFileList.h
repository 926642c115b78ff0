#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "KorvaneLib/volume/files/FragmentedFileInfo.h"
#include "WinKit/CriticalSection.h"

// The totals of the listed files that are still in more than one piece.
struct FileListInfo {
    int32_t files = 0;
    int64_t fragments = 0;
    int64_t bytes = 0;

    bool operator==(const FileListInfo&) const = default;
};

// A volume's rows of fragmented files, one for each path whatever its case. Any thread may call it.
class CFragmentedFileList {
public:
    void AddOrReplace(const FragmentedFiles& rows);

    // False when the path is not listed.
    bool SetFragments(const std::wstring& path, int64_t fragments);

    void Clear();

    // In the order of their lower-case paths.
    FragmentedFiles GetRows() const;
    FileListInfo GetTotals() const;

private:
    void AddToTotals(const IFragmentedFileInfo& row, int sign);

    mutable CCriticalSection lock_;
    std::map<std::wstring, std::shared_ptr<IFragmentedFileInfo>> rows_;
    FileListInfo totals_;
};
