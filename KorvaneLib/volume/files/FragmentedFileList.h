#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

    using Rows = std::map<std::wstring, std::shared_ptr<IFragmentedFileInfo>>;

    mutable CCriticalSection lock_;
    Rows rows_;
    // The same rows by the keys that the map holds, since the engine changes them one at a time after each move,
    // where a search of the ordered map would compare many paths.
    std::unordered_map<std::wstring_view, Rows::mapped_type*> byPath_;
    FileListInfo totals_;
};
