#pragma once

#include <windows.h>

#include <vector>

#include "KorvaneLib/defrag/DefragParameters.h"
#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/volume/files/FileCollection.h"

// Defragments only the files of an analysed volume that are worth the time, smallest first.
class QuickDefrag {
public:
    QuickDefrag(SMoveContext& context, const SAdditionalDefragParameters& parameters);

    // S_OK, or E_ABORT.
    HRESULT Run();

private:
    using Item = FileCollection::Item;

    struct QuickDefragCandidate {
        const Item* file;
        int64_t clusters;
    };

    HRESULT DefragCandidates();
    std::vector<QuickDefragCandidate> CollectCandidates() const;
    bool MatchesCriteria(const Item& file) const;
    bool HasSmallFragment(const Item& file) const;
    int64_t ClustersOf(int32_t megabytes) const;

    SMoveContext& context_;
    const SAdditionalDefragParameters& parameters_;
    const SQuickDefragParameters criteria_;
    const int64_t clusterSize_;
};
