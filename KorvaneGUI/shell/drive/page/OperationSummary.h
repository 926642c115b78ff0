#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KorvaneLib/volume/VolumeProperties.h"
#include "KorvaneLib/volume/files/FragmentedFileList.h"

class IStatus;

// What the status panel says about one volume.
struct SOperationSummary {
    std::shared_ptr<IStatus> lastStatus;
    bool busy = false;
    std::optional<FileListInfo> results;  // of the last finished analysis
    FileListInfo current{};               // as last announced
    bool currentVisible = false;
    SVolumeProperties drive;
    std::wstring message;

    void Follow(const std::shared_ptr<IStatus>& status);
};
