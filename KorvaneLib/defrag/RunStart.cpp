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

// A volume that cannot be initialised passes on the error that stopped it, which tells the user more than
// ERROR_INVALID_STATE would; and 5023, thrown as the bare value, would read as a success to whoever tests the result.
void PrepareVolume(CVolume& volume, const char* logName) {
    volume.ForgetDriveFault();
    try {
        volume.Initialize();
    } catch (const CAtlException&) {
        LOG_AS(logName, 1, L"Volume %c: is not initialized!", volume.GetLetter());
        throw;
    }
    if (!volume.IsInitialized()) {
        LOG_AS(logName, 1, L"Volume %c: is not initialized!", volume.GetLetter());
        throw CAtlException(HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    }
    const HRESULT reloaded = volume.ReloadMap();
    LOG_AS(logName, 1, L"ReloadMap returned 0x%08x\n", reloaded);
    ThrowIfMetadataIsShownFree(volume);
}

}  // namespace CDefragmentation
