#include "KorvaneGUI/shell/operations/TaskBinders.h"

#include <utility>

#include "KorvaneGUI/shell/settings/SettingsValues.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/OperationStatus.h"
#include "KorvaneLib/verify/Verification.h"
#include "KorvaneLib/volume/Volume.h"
#include "WinKit/Error.h"
#include "WinKit/Text.h"

using namespace CDefragmentation;

namespace {

bool ListsFolderEntries() {
    return SettingsValues::GetInt(SettingsKeys::kShowFragmentedFolderEntries) != 0;
}

SPriorAnalysis FreshAnalysis() {
    return {.analyzeFirst = true, .listFolderEntries = ListsFolderEntries()};
}

bool IsOnVolume(const std::wstring& path, const CVolume* volume) {
    return volume && !path.empty() && ToUpper(path.front()) == volume->GetLetter();
}

}  // namespace

LongTask MakeAnalyzeVolumeTask(std::shared_ptr<CVolume> volume) {
    return [volume, listFolderEntries = ListsFolderEntries()](_SExecutionContext& context) {
        CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, context, listFolderEntries);
    };
}

LongTask MakeVerifyVolumeTask(std::shared_ptr<CVolume> volume) {
    return [volume](_SExecutionContext& context) { Verification::VerifyVolume(volume, context); };
}

LongTask MakeDefragVolumeTask(std::shared_ptr<CVolume> volume) {
    return [volume](_SExecutionContext& context) {
        SDefragContext run;
        run.freeSpacePass = true;
        DefragVolume(volume, run, context);
    };
}

LongTask MakeSinglePassDefragTask(std::shared_ptr<CVolume> volume, SAdditionalDefragParameters parameters) {
    return [volume, parameters, analysis = FreshAnalysis()](_SExecutionContext& context) {
        DefragVolumeSinglePass(volume, context, parameters, analysis);
    };
}

LongTask MakeDefragFreeSpaceTask(std::shared_ptr<CVolume> volume, SAdditionalDefragParameters parameters,
                                 ESplitFragments allowFragmentation) {
    return [volume, parameters, allowFragmentation, analysis = FreshAnalysis()](_SExecutionContext& context) {
        DefragFreeSpaceFast(volume, context, allowFragmentation, parameters, analysis);
    };
}

LongTask MakeDefragFilesTask(std::shared_ptr<CVolume> volume, std::vector<std::wstring> paths, int32_t depth,
                             EWow64Redirection redirection, std::vector<SExcludedType> exclusions) {
    ThrowIf(!paths.empty() && !IsOnVolume(paths.front(), volume.get()), E_INVALIDARG);
    const auto sharedPaths = std::make_shared<const std::vector<std::wstring>>(std::move(paths));
    return [volume, sharedPaths, depth, redirection, exclusions = std::move(exclusions)](_SExecutionContext& context) {
        DefragFiles(volume, sharedPaths, depth, redirection, context, exclusions);
    };
}
