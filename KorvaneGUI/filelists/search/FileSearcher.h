#pragma once

#include <memory>

#include "KorvaneGUI/filelists/search/SearchParameters.h"
#include "KorvaneGUI/filelists/search/SearchResults.h"
#include "WinKit/Signal.h"

class CVolumeNavigator;
struct _SExecutionContext;

// Searches the analysed files of a volume, as a long task of the navigator. It is called on the window thread, and the
// navigator has to be shut down before it goes.
class CFileSearcher {
public:
    void Initialize(std::shared_ptr<CVolumeNavigator> navigator);

    // Queues a search of the volume that is current now. The criteria must be valid. Without a navigator, or a current
    // volume, nothing happens.
    void Search(SSearchParameters criteria);
    // Ends the search, if there is one, and withholds what it has yet to deliver. Any other task is left to run.
    void Abort();

    // Every search has this id, which travels with its results.
    static constexpr int kSearchId = 0;

    // The search's id and all that it has found so far, twice a second and at the end, as long as the searched volume
    // is the current one.
    Signal<int, std::shared_ptr<SSearchResultsContainer>> SearchResultsSignal;

private:
    struct SSearch;

    void RunSearch(const std::shared_ptr<SSearch>& search, const _SExecutionContext& context);
    void Publish(const std::shared_ptr<SSearch>& search, FragmentedFiles found);
    void OnSearchResultsComputed(SSearch& search);

    std::shared_ptr<CVolumeNavigator> navigator_;
    std::weak_ptr<SSearch> latestSearch_;
};
