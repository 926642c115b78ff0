#include "KorvaneGUI/filelists/search/FileSearcher.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "KorvaneGUI/filelists/search/SearchFilter.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/Public/Common/Stopwatch.h"
#include "KorvaneLib/status/StatusReporter.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/CriticalSection.h"
#include "WinKit/ScopeExit.h"

namespace {

constexpr EOperationType kSearch = EOperationType::Search;
constexpr float kSecondsBetweenResults = 0.5f;

std::shared_ptr<IFragmentedFileInfo> MakeRow(const std::wstring& drive, const FileCollection::Item& item) {
    std::wstring path = drive + item.GetFullPath();
    path.shrink_to_fit();
    return std::make_shared<CFragmentedFileInfo>(std::move(path), item.size, item.fragmentCount,
                                                 SRowFlags{.folderEntry = item.isFolder});
}

}  // namespace

// What the window thread and the worker share of one search.
struct CFileSearcher::SSearch {
    SSearch(std::shared_ptr<CVolume> volume, SSearchParameters criteria)
        : volume(std::move(volume)), filter(std::move(criteria)) {}

    std::shared_ptr<SSearchResultsContainer> ExchangeUndelivered(std::shared_ptr<SSearchResultsContainer> results) {
        const std::lock_guard guard{lock};
        return std::exchange(undelivered, std::move(results));
    }

    const int id = kSearchId;
    const std::shared_ptr<CVolume> volume;
    const CSearchFilter filter;
    std::atomic<bool> running = false;
    std::atomic<bool> abandoned = false;
    CCriticalSection lock;
    std::shared_ptr<SSearchResultsContainer> undelivered;
};

void CFileSearcher::Initialize(std::shared_ptr<CVolumeNavigator> navigator) {
    navigator_ = std::move(navigator);
}

void CFileSearcher::Search(SSearchParameters criteria) {
    if (!navigator_)
        return;
    auto volume = navigator_->GetCurrentVolume();
    if (!volume)
        return;
    const auto search = std::make_shared<SSearch>(std::move(volume), std::move(criteria));
    latestSearch_ = search;
    navigator_->ExecuteLongTask([this, search](_SExecutionContext& context) { RunSearch(search, context); });
}

void CFileSearcher::Abort() {
    if (!navigator_)
        return;
    const auto search = latestSearch_.lock();
    if (!search)
        return;
    search->abandoned = true;
    if (search->running)
        navigator_->GetScheduler().Abort();
}

void CFileSearcher::RunSearch(const std::shared_ptr<SSearch>& search, const _SExecutionContext& context) {
    search->running = true;
    const ScopeExit ended{[&] { search->running = false; }};
    if (search->abandoned)
        return;

    CStatusReporter reporter(context, search->volume);
    reporter.Report(kSearch, EOperationState::Started);
    const FileCollection& collection = search->volume->GetFileCollection();
    const std::lock_guard guard{collection};
    const std::wstring drive = GetDrivePath(search->volume->GetLetter());
    const double total = collection.ByOwner().size();

    FragmentedFiles found;
    CStopwatch sinceResults;
    size_t passed = 0;
    const FileCollection::Item* file = nullptr;
    for (const FileCollection::Fragment& fragment : collection.ByOwner()) {
        const size_t position = passed++;
        if (std::exchange(file, fragment.owner) == fragment.owner)
            continue;
        reporter.ReportProgress(kSearch, position / total);
        if (!CheckPauseAndAbort(reporter, kSearch, EReportAbort::Yes))
            return;
        if (search->filter.Matches(*file))
            found.push_back(MakeRow(drive, *file));
        if (sinceResults.GetElapsedSeconds() > kSecondsBetweenResults) {
            Publish(search, found);
            sinceResults.Restart();
        }
    }
    Publish(search, std::move(found));
    reporter.Report(kSearch, EOperationState::Finished);
}

// Newer results take the place of those that still wait, so a busy window never falls behind.
void CFileSearcher::Publish(const std::shared_ptr<SSearch>& search, FragmentedFiles found) {
    if (!search->ExchangeUndelivered(std::make_shared<SSearchResultsContainer>(std::move(found))))
        navigator_->GetDispatcher()([this, search] { OnSearchResultsComputed(*search); });
}

void CFileSearcher::OnSearchResultsComputed(SSearch& search) {
    const auto results = search.ExchangeUndelivered(nullptr);
    if (!search.abandoned && search.volume == navigator_->GetCurrentVolume())
        SearchResultsSignal(search.id, results);
}
