#include "KorvaneLib/analysis/FatAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/AnalysisRun.h"
#include "KorvaneLib/analysis/FileQueries.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/VolumeWalk.h"
#include "KorvaneLib/volume/files/FileCollection.h"

namespace {

class CFatAnalysis {
public:
    explicit CFatAnalysis(SAnalysisRun& run) : run_(run), collection_(run.volume.GetFileCollection()) {}

    bool Run() {
        run_.Report(EOperationState::Started);
        const bool walked = EnumerateVolumeFiles(GetDrivePath(run_.volume.GetLetter()), &AddRoot(),
                                                 std::bind_front(&CFatAnalysis::AnalyzeFatFile, this));
        collection_.Dump();
        const bool completed = walked && VolumeStillAnswers();
        if (completed)
            run_.Finish();
        else
            run_.Report(walked ? EOperationState::Failed : EOperationState::Aborted);
        LOG(1, L"Processed (%I64u/%I64u) files.", rows_, files_);
        return completed;
    }

private:
    using Item = FileCollection::Item;

    const Item& AddRoot() {
        SFile root{.isDirectory = true};
        CAnalysis::GetFileFragmentsAndSize(root, GetRootPath(run_.volume.GetLetter()), run_.volume);
        return collection_.AddFile(root, nullptr);
    }

    bool AnalyzeFatFile(const SFolderEntry& entry, const Item* folder, const Item*& item) {
        LOG(1, L"Analyzing file %s", entry.path);
        if (!CheckPauseAndAbort(run_.reporter, run_.type, EReportAbort::No)) {
            LOG(1, L"Aborting...");
            return false;
        }
        ++files_;
        SFile file{.name = entry.Name(), .isDirectory = entry.IsFolder()};
        CAnalysis::GetFileFragmentsAndSize(file, entry.path, run_.volume);
        if (file.extents.IsLoaded())
            AdvanceProgress(file.extents.AllocatedClusters());
        item = &collection_.AddFile(file, folder);
        if (run_.BelongsInList(file.extents.ExtentCount(), file.isDirectory)) {
            ++rows_;
            run_.volume.UpdateFragmentedFiles({MakeRow(entry.path, file)});
        }
        return true;
    }

    // The walk skips what it can't list, so on a drive that was pulled out it ends as if it had seen everything.
    bool VolumeStillAnswers() const {
        int64_t clusters = 0;
        return SUCCEEDED(GetClustersCount(run_.volume.GetHandle(), clusters));
    }

    void AdvanceProgress(int64_t clusters) {
        clustersSeen_ += clusters;
        // Files can grow during the walk.
        const int64_t total = std::max({run_.volume.GetUsedClusters(), clustersSeen_, int64_t{1}});
        run_.reporter.ReportProgress(run_.type, static_cast<double>(clustersSeen_) / static_cast<double>(total));
    }

    SAnalysisRun& run_;
    FileCollection& collection_;
    uint64_t files_ = 0;
    uint64_t rows_ = 0;
    int64_t clustersSeen_ = 0;
};

}  // namespace

bool CAnalysis::AnalyzeFatVolume(SAnalysisRun& run) {
    return CFatAnalysis(run).Run();
}
