#pragma once

#include <cstdint>
#include <vector>

#include "KorvaneLib/defrag/DefragParameters.h"
#include "KorvaneLib/volume/files/FileCollection.h"

class CVolume;

constexpr int64_t kBytesPerMB = 0x100000;

int64_t GetClusterSize(const CVolume& volume);

// What the rules say about each file of an analysed volume, asked once for a whole run.
class CFileMarks {
public:
    using Item = FileCollection::Item;

    CFileMarks(const CVolume& volume, const SAdditionalDefragParameters& parameters);

    bool IsMovable(const Item& file) const { return marks_[file.serial] == EMark::Movable; }
    bool IsSystemFile(const Item& file) const { return marks_[file.serial] == EMark::SystemFile; }

    // No file is large unless large files go to the end of the volume.
    bool IsLarge(const Item& file) const { return isLarge_[file.serial]; }

    // For a file that refused to move, or has found its place.
    void LeaveAlone(const Item& file) { marks_[file.serial] = EMark::LeftAlone; }

private:
    enum class EMark : uint8_t { Movable, SystemFile, LeftAlone };

    void MarkUnmovableFiles(const CVolume& volume, const SAdditionalDefragParameters& parameters);
    void MarkLargeFiles(const CVolume& volume, const SAdditionalDefragParameters& parameters);

    std::vector<EMark> marks_;
    std::vector<bool> isLarge_;
};
