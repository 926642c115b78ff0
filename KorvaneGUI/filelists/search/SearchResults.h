#pragma once

#include <string>
#include <utility>

#include "KorvaneLib/volume/files/FragmentedFileInfo.h"

enum class ESearchOrder { ByName, ByFolder, ByFragments, BySize, ByPath };

// The files that a search has found up to some moment. Later results of the same search share these records. An
// ordering is worked out only when it is asked for.
struct SSearchResultsContainer {
    explicit SSearchResultsContainer(FragmentedFiles found) : found_(std::move(found)) {}

    size_t Size() const { return found_.size(); }

    // Ascending and without regard to case; files with equal keys stand as they were found.
    FragmentedFiles InOrder(ESearchOrder order) const;

    // Null when no file has that path.
    IFragmentedFileInfo* Find(const std::wstring& path);

private:
    FragmentedFiles found_;
    FragmentedFiles byPath_;
};
