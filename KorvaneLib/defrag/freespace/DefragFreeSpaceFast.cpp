#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/system/Wow64FsRedirectorDisabler.h"
#include "KorvaneLib/defrag/Defragmentation.h"
#include "KorvaneLib/defrag/RunReports.h"
#include "KorvaneLib/defrag/RunStart.h"
#include "KorvaneLib/defrag/SizeIndex.h"
#include "KorvaneLib/defrag/move/MoveFilePart.h"
#include "KorvaneLib/defrag/rules/FileMarks.h"
#include "KorvaneLib/defrag/rules/FileRules.h"
#include "KorvaneLib/volume/MetadataCheck.h"

namespace CDefragmentation {
namespace {

constexpr EOperationType kType = EOperationType::FreeSpaceDefrag;
constexpr int kMaxTries = 2;

// What lies below this share of the used clusters would be among the packed data anyway, and stays where it is.
constexpr int64_t kSearchLimitPercent = 99;

int64_t SearchLimitOf(const CVolume& volume) {
    const SVolumeProperties properties = volume.GetProperties();
    // The product of bytes and clusters overflows 64 bits.
    const auto usedBytes = static_cast<long double>(properties.size - properties.freeBytes);
    const auto used =
        static_cast<int64_t>(usedBytes * volume.GetClusterCount() / std::max<int64_t>(properties.size, 1));
    return used * kSearchLimitPercent / 100;
}

// Fills each free block, from the front of the volume, with fragments from further up.
class CFreeBlockFiller {
public:
    static constexpr const char* kLogFunction = "CDefragmentation::DefragFreeSpaceFast";

    CFreeBlockFiller(SMoveContext& context, const SAdditionalDefragParameters& parameters, ESplitFragments split)
        : context_(context), split_(split) {
        LocateUnreadFiles();
        const CFileMarks marks(context.volume, parameters);
        for (const Item& file : collection_.Items()) {
            if (!marks.IsMovable(file))
                LOG(3, L"Skipping fragment of unmovable file: %s", file.GetFullPath());
            else if (marks.IsLarge(file) && !parameters.moveLargeFilesInFreeSpacePass)
                LOG(3, L"Skipping fragment of large file: %s", file.GetFullPath());
            else
                AddCandidates(file);
        }
    }

    // False when the run was stopped.
    bool Run() {
        const int64_t clusters = context_.volume.GetClusterCount();
        for (SClusterRange block = NextBlock(1); !block.IsEmpty() && block.end < clusters;) {
            progress_ = static_cast<double>(block.start - 1) / static_cast<double>(clusters);
            ReportProgressNowAndThen(context_.reporter, kType, progress_);
            if (!context_.MayGoOn()) {
                LOG(1, L"Aborting at (%I64d) cluster...", block.end);
                return false;
            }
            LOG(2, L"Free block: %I64d, %I64d", block.start, block.end - 1);
            // Blocks only rise, so when the one before found no candidate above it, none is left for any.
            if (!previousBlockHadCandidates_) {
                LOG(1, L"No movable files left. Finishing.");
                break;
            }
            block = NextBlock(Fill(block));
        }
        collection_.Dump();
        return true;
    }

private:
    using Item = FileCollection::Item;
    using Fragment = FileCollection::Fragment;

    SClusterRange NextBlock(int64_t lcn) { return context_.freeSpace.NextFreeRun(lcn); }
    int64_t SearchPoint(const SClusterRange& block) const { return std::max(searchLimit_, block.end); }

    // FAT keeps no data in a file's entry, so a file with a size and no clusters is one whose extents the analysis
    // could not read. The run takes its fragments from the collection alone, and would leave such a file out unseen.
    void LocateUnreadFiles() {
        if (!context_.volume.IsFat())
            return;
        for (const Item& item : collection_.Items()) {
            if (item.isFolder || item.size == 0 || item.fragmentCount > 0)
                continue;
            COpenFile file(context_.volume, item);
            if (CCommon::IsUnmovableFile(file.Path()) || context_.volume.IsDamagedFile(file.Path()))
                continue;
            if (SUCCEEDED(OpenAndLocate(file, kLogFunction)))
                context_.volume.GetFileCollection().UpdateFragments(item, file.Extents());
        }
    }

    void AddCandidates(const Item& file) {
        for (const Fragment& fragment : collection_.FragmentsOf(file)) {
            const auto tries = failedTries_.find(fragment.lcn);
            if (fragment.lcn >= searchLimit_ && (tries == failedTries_.end() || tries->second < kMaxTries))
                candidates_.Insert(fragment.count, fragment.lcn, &fragment);
        }
    }

    void RemoveCandidates(const Item& file) {
        for (const Fragment& fragment : collection_.FragmentsOf(file))
            candidates_.Erase(fragment.count, fragment.lcn, &fragment);
    }

    // The largest fragment that fits, or else, if fragments may be split, the smallest.
    const Fragment* Choose(const SClusterRange& block) {
        auto chosen = candidates_.LargestUpTo(block.Length(), SearchPoint(block), ETie::LowestStart);
        if (!chosen && split_ == ESplitFragments::Yes)
            chosen = candidates_.Smallest(SearchPoint(block), ETie::LowestStart);
        return chosen ? *chosen : nullptr;
    }

    // Returns where to look for the next block.
    int64_t Fill(const SClusterRange& block) {
        previousBlockHadCandidates_ = candidates_.HasAny(SearchPoint(block));
        const Fragment* chosen = Choose(block);
        if (!chosen) {
            LOG(2, L"No suitable fragment found - skipping free block.");
            return block.end;
        }
        const Item& file = *chosen->owner;
        RemoveCandidates(file);
        const int64_t next = MoveInto(block, *chosen);
        AddCandidates(file);
        return next;
    }

    // The fragment is a copy because the move ends the collection's.
    int64_t MoveInto(const SClusterRange& block, const Fragment fragment) {
        COpenFile file(context_.volume, *fragment.owner);
        LOG(2, L"Found file \"%s\", fragment (%I64d,%I64d,%I64d)->(%I64d, %I64d).", file.Path(), fragment.lcn,
            fragment.vcn, fragment.count, block.start, block.Length());
        const SFilePart part =
            SUCCEEDED(OpenAndLocate(file, kLogFunction)) ? PartToMove(file, fragment, block) : SFilePart{};
        // A file that can't be opened or read says nothing about the block, which gets the next choice.
        if (part.IsEmpty()) {
            failedTries_[fragment.lcn] = kMaxTries;
            return block.start;
        }

        // Something else may have taken some of the block meanwhile; it is then looked for afresh.
        if (!context_.freeSpace.ConfirmFree({block.start, block.start + part.clusters}))
            return block.start;

        const HRESULT result = MoveFilePart(context_, file, part, block.start, {progress_, progress_});
        LOG(3, L"File moved.");
        if (FAILED(result)) {
            LOG(1, L"MoveFileRegion for file \"%s\" to %I64d, %I64d, %I64d, %I64d failed with error code 0x%08x.",
                file.Path(), block.start, part.vcn, part.clusters, part.length, result);
            // That error says that the target was taken, which is no fault of the fragment's.
            failedTries_[fragment.lcn] += result == E_INVALIDARG ? 1 : kMaxTries;
            return AfterFailedMove(block, part, result);
        }
        return block.start + part.clusters;
    }

    // Where to look for the next block. A move may fail for its target as well as for its file, so the block gets one
    // more choice, and only when that fails too, or the target was taken, is the part that the move was for left.
    int64_t AfterFailedMove(const SClusterRange& block, const SFilePart& part, HRESULT result) {
        const bool failedHereBefore = std::exchange(blockOfFailedMove_, block.start) == block.start;
        return result == E_INVALIDARG || failedHereBefore ? block.start + part.clusters : block.start;
    }

    // The fragment, and those that follow it both on the volume and in the file, as far as they fit.
    SFilePart PartToMove(const COpenFile& file, const Fragment& fragment, const SClusterRange& block) const {
        SVcnRange range{fragment.vcn, fragment.EndVcn()};
        const auto& byLcn = collection_.ByLcn();
        for (auto next = byLcn.upper_bound(fragment.lcn);
             next != byLcn.end() && next->owner == fragment.owner && next->vcn == range.end; ++next)
            range.end = next->EndVcn();

        // A sparse file moves in whole units, for which a fragment that fits by itself may have to be cut.
        const SFilePart part = file.Runs().FirstPart(range, block.Length());
        const bool splits = part.vcn + part.length < fragment.EndVcn();
        return splits && split_ == ESplitFragments::No ? SFilePart{} : part;
    }

    SMoveContext& context_;
    const ESplitFragments split_;
    const FileCollection& collection_ = context_.volume.GetFileCollection();
    const int64_t searchLimit_ = SearchLimitOf(context_.volume);
    CSizeIndex<const Fragment*> candidates_;
    std::map<int64_t, int> failedTries_;  // by start cluster
    int64_t blockOfFailedMove_ = -1;
    double progress_ = 0;
    bool previousBlockHadCandidates_ = true;
};

}  // namespace

bool DefragFreeSpaceFast(std::shared_ptr<CVolume> volume, _SExecutionContext& context,
                         ESplitFragments allowFragmentation, SAdditionalDefragParameters parameters,
                         SPriorAnalysis analysis) {
    LOG_SCOPE();
    ThrowIf(!volume, E_POINTER);
    LOG(1, L"DefragFreeSpaceFast started for volume %c:", volume->GetLetter());
    const std::lock_guard lock(volume->OperationLock());
    const Wow64FsRedirectorDisabler noRedirection;
    if (EnsureAnalyzed(volume, context, analysis, LOG_FUNCTION_NAME) != S_OK)
        return false;

    CStatusReporter reporter(context, volume);
    reporter.Report(kType, EOperationState::Started);
    const bool reachedEnd = ReportingExceptions(LOG_FUNCTION_NAME, reporter, kType, [&] {
        ThrowIfMetadataIsShownFree(*volume);
        SMoveContext moveContext(*volume, reporter);
        return CFreeBlockFiller(moveContext, parameters, allowFragmentation).Run();
    });
    const bool finished = ReportEnd(reporter, kType, reachedEnd);
    LOG(1, L"Defrag Free Space for volume %c: finished with status: 0x%08x.", volume->GetLetter(), finished);
    return finished;
}

}  // namespace CDefragmentation
