#include "KorvaneLib/defrag/quick/QuickDefrag.h"
#include "KorvaneLib/volume/MetadataCheck.h"

#include <algorithm>
#include <ranges>

#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/classic/DefragmentFile.h"
#include "KorvaneLib/defrag/rules/FileMarks.h"

namespace {
constexpr EOperationType kType = EOperationType::QuickDefrag;
}

QuickDefrag::QuickDefrag(SMoveContext& context, const SAdditionalDefragParameters& parameters)
    : context_(context),
      parameters_(parameters),
      criteria_(parameters.quickDefrag.customRules ? parameters.quickDefrag : SQuickDefragParameters{}),
      clusterSize_(GetClusterSize(context.volume)) {}

HRESULT QuickDefrag::Run() {
    context_.reporter.Report(kType, EOperationState::Started);
    const HRESULT result =
        ReportingExceptions(LOG_FUNCTION_NAME, context_.reporter, kType, [this] { return DefragCandidates(); });
    return ReportEnd(context_.reporter, kType, SUCCEEDED(result)) ? S_OK : E_ABORT;
}

HRESULT QuickDefrag::DefragCandidates() {
    ThrowIfMetadataIsShownFree(context_.volume);
    std::vector<QuickDefragCandidate> candidates = CollectCandidates();
    std::ranges::stable_sort(candidates, {}, &QuickDefragCandidate::clusters);
    int64_t total = 0;
    for (const QuickDefragCandidate& candidate : candidates)
        total += candidate.clusters;

    SDefragContext run;
    double progress = 0;
    for (const auto& [file, clusters] : candidates) {
        const double end = progress + static_cast<double>(clusters) / static_cast<double>(total);
        if (CDefragmentation::DefragmentItem(run, context_, *file, {progress, end}) == E_ABORT)
            return E_ABORT;
        progress = end;
    }
    return S_OK;
}

std::vector<QuickDefrag::QuickDefragCandidate> QuickDefrag::CollectCandidates() const {
    const CFileMarks marks(context_.volume, parameters_);
    std::vector<QuickDefragCandidate> candidates;
    for (const Item& file : context_.volume.GetFileCollection().Items()) {
        if (file.fragmentCount > 0 && marks.IsMovable(file) && MatchesCriteria(file))
            candidates.push_back({&file, file.allocatedClusters});
    }
    return candidates;
}

bool QuickDefrag::MatchesCriteria(const Item& file) const {
    return (!criteria_.fragmentSizeEnabled || HasSmallFragment(file)) &&
           (!criteria_.fragmentCountEnabled || file.fragmentCount >= criteria_.fragmentCount) &&
           (!criteria_.minFileSizeEnabled || file.allocatedClusters >= ClustersOf(criteria_.minFileSizeMB)) &&
           (!criteria_.maxFileSizeEnabled || file.allocatedClusters <= ClustersOf(criteria_.maxFileSizeMB));
}

// The last fragment doesn't count: any file may end in a small one.
bool QuickDefrag::HasSmallFragment(const Item& file) const {
    if (file.fragmentCount < 2)
        return false;
    const int64_t limit = ClustersOf(criteria_.fragmentSizeMB);
    const auto fragments = context_.volume.GetFileCollection().FragmentsOf(file);
    return std::ranges::any_of(fragments | std::views::take(file.fragmentCount - 1),
                               [&](const FileCollection::Fragment& fragment) { return fragment.count < limit; });
}

int64_t QuickDefrag::ClustersOf(int32_t megabytes) const {
    return megabytes * kBytesPerMB / clusterSize_;
}
