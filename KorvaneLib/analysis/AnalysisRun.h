#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "KorvaneLib/status/StatusReporter.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/files/File.h"
#include "KorvaneLib/volume/files/FragmentedFileInfo.h"
#include "WinKit/Error.h"

// What the NTFS and the FAT pass have in common.
struct SAnalysisRun {
    CVolume& volume;
    CStatusReporter reporter;
    EOperationType type;
    bool listFolderEntries;

    void Report(EOperationState state) { reporter.Report(type, state); }

    // Whoever hears that the run has finished may rely on its result at once. A file that the drive failed to tell
    // about is missing from the collection, which then must not pass for whole: the run fails with the drive's error.
    void Finish() {
        ThrowIfFailed(volume.GetDriveFault());
        volume.SetAnalyzed(true);
        Report(EOperationState::Finished);
    }

    bool BelongsInList(int64_t extentCount, bool isDirectory) const {
        return extentCount > 1 && (listFolderEntries || !isDirectory);
    }
};

inline std::shared_ptr<IFragmentedFileInfo> MakeRow(std::wstring path, const SFile& file) {
    return std::make_shared<CFragmentedFileInfo>(
        std::move(path), file.size, file.extents.ExtentCount(),
        SRowFlags{.checked = file.sizeUnknown, .folderEntry = file.isDirectory});
}
