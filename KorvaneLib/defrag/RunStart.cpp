#include "KorvaneLib/defrag/RunStart.h"
#include "KorvaneLib/volume/MetadataCheck.h"

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/Volume.h"

namespace CDefragmentation {

HRESULT EnsureAnalyzed(const std::shared_ptr<CVolume>& volume, _SExecutionContext& context, SPriorAnalysis analysis,
                       const char* logName) {
    volume->ForgetDriveFault();
    const bool failed = analysis.analyzeFirst && !CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context,
                                                                           analysis.listFolderEntries);
    if (!failed && volume->IsAnalyzed())
        return S_OK;
    LOG_AS(logName, 1, L"Volume %C: is not analyzed. Abort execution!", volume->GetLetter());
    return failed ? E_FAIL : S_FALSE;
}

void PrepareVolume(CVolume& volume, const char* logName) {
    volume.ForgetDriveFault();
    volume.Initialize();
    const HRESULT reloaded = volume.ReloadMap();
    LOG_AS(logName, 1, L"ReloadMap returned 0x%08x\n", reloaded);
    ThrowIfMetadataIsShownFree(volume);
}

}  // namespace CDefragmentation
