#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KorvaneGUI/shell/operations/LongTask.h"
#include "KorvaneLib/defrag/Defragmentation.h"

// Each binds one entry point of the engine. An analysis lists folder entries if the setting says so at this moment.
LongTask MakeAnalyzeVolumeTask(std::shared_ptr<CVolume> volume);
LongTask MakeVerifyVolumeTask(std::shared_ptr<CVolume> volume);
LongTask MakeDefragVolumeTask(std::shared_ptr<CVolume> volume);
LongTask MakeSinglePassDefragTask(std::shared_ptr<CVolume> volume, SAdditionalDefragParameters parameters);
LongTask MakeDefragFreeSpaceTask(std::shared_ptr<CVolume> volume, SAdditionalDefragParameters parameters,
                                 CDefragmentation::ESplitFragments allowFragmentation);

// Throws E_INVALIDARG when there are paths and the first is not on the volume.
LongTask MakeDefragFilesTask(std::shared_ptr<CVolume> volume, std::vector<std::wstring> paths, int32_t depth,
                             CDefragmentation::EWow64Redirection redirection,
                             std::vector<SExcludedType> exclusions = {});
