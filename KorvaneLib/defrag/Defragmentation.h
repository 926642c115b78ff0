#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KorvaneLib/defrag/DefragParameters.h"
#include "KorvaneLib/defrag/classic/DefragContext.h"

class CVolume;
struct _SExecutionContext;

// The engine's entry points. Each holds the volume's operation lock for its whole run and reports through the volume's
// signals. A stopped run returns false; a failed one reports the failure and throws it as a CAtlException.
namespace CDefragmentation {

// The analysis that may precede a run.
struct SPriorAnalysis {
    bool analyzeFirst = false;
    bool listFolderEntries = false;
};

enum class ESplitFragments { No, Yes };
enum class EWow64Redirection { Keep, Disable };

constexpr int32_t kEveryFolderLevel = std::numeric_limits<int32_t>::max();

// Packs the files from the front of the volume, or runs Quick Defrag, as the parameters' mode says.
bool DefragVolumeSinglePass(std::shared_ptr<CVolume> volume, _SExecutionContext& context,
                            SAdditionalDefragParameters parameters, SPriorAnalysis analysis);

// Fills the gaps between the files with fragments from further up.
bool DefragFreeSpaceFast(std::shared_ptr<CVolume> volume, _SExecutionContext& context,
                         ESplitFragments allowFragmentation, SAdditionalDefragParameters parameters,
                         SPriorAnalysis analysis);

// The classic method: file by file through the folders, then the gaps if the run's context asks for it.
bool DefragVolume(std::shared_ptr<CVolume> volume, SDefragContext& run, _SExecutionContext& context);

// Defragments the given files and folders, and what lies up to `depth` levels below them. False for an empty list.
// What the exclusion rules cover is left alone, as whole-drive runs leave it.
bool DefragFiles(std::shared_ptr<CVolume> volume, std::shared_ptr<const std::vector<std::wstring>> paths, int32_t depth,
                 EWow64Redirection redirection, _SExecutionContext& context,
                 const std::vector<SExcludedType>& exclusions = {});

}  // namespace CDefragmentation
