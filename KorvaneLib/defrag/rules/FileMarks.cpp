#include "KorvaneLib/defrag/rules/FileMarks.h"

#include <algorithm>

#include "KorvaneLib/defrag/move/OpenFile.h"
#include "KorvaneLib/defrag/rules/ExclusionRules.h"
#include "KorvaneLib/defrag/rules/FileRules.h"
#include "KorvaneLib/volume/Volume.h"

namespace {

bool InitialBelongsToLargeFile(const FileCollection::Item& file, int64_t sizeMB, const CVolume& volume,
                               const SAdditionalDefragParameters& parameters) {
    if (!parameters.perTypeSizes && sizeMB < parameters.largeFileMinSizeMB)
        return false;
    if (!parameters.selectedTypesOnly)
        return true;

    const std::wstring path = GetFilePath(volume, file);
    const auto type = std::ranges::find_if(parameters.largeFileTypes, [&](const SLargeFileType& entry) {
        return MatchesMask(path, entry.mask, "InitialBelongsToLargeFile");
    });
    return type != parameters.largeFileTypes.end() && (!parameters.perTypeSizes || sizeMB >= type->sizeMB);
}

}  // namespace

int64_t GetClusterSize(const CVolume& volume) {
    return std::max<int64_t>(volume.GetProperties().size / volume.GetClusterCount(), 1);
}

CFileMarks::CFileMarks(const CVolume& volume, const SAdditionalDefragParameters& parameters)
    : marks_(volume.GetFileCollection().Items().size()), isLarge_(marks_.size()) {
    MarkUnmovableFiles(volume, parameters);
    if (parameters.mode == EDefragMode::LargeFilesToEnd)
        MarkLargeFiles(volume, parameters);
}

void CFileMarks::MarkUnmovableFiles(const CVolume& volume, const SAdditionalDefragParameters& parameters) {
    const CExclusionRules exclusions(parameters.excludedTypes);
    for (const Item& file : volume.GetFileCollection().Items()) {
        if (file.fragmentCount == 0)
            continue;
        const std::wstring path = GetFilePath(volume, file);
        if (CCommon::IsUnmovableFile(path) || volume.IsDamagedFile(path))
            marks_[file.serial] = EMark::SystemFile;
        else if (exclusions.Excludes(path))
            marks_[file.serial] = EMark::LeftAlone;
    }
}

void CFileMarks::MarkLargeFiles(const CVolume& volume, const SAdditionalDefragParameters& parameters) {
    const int64_t clusterSize = GetClusterSize(volume);
    for (const Item& file : volume.GetFileCollection().Items()) {
        const int64_t sizeMB = file.allocatedClusters * clusterSize / kBytesPerMB;
        isLarge_[file.serial] = file.fragmentCount > 0 && InitialBelongsToLargeFile(file, sizeMB, volume, parameters);
    }
}
