#include "KorvaneLib/analysis/FatAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/analysis/AnalysisRun.h"
#include "KorvaneLib/analysis/FileQueries.h"
#include "KorvaneLib/analysis/fat/VolumeLayout.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/VolumeWalk.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "WinKit/Error.h"
#include "WinKit/Text.h"

namespace {

// As one that holds a separator, a wildcard, a stream's colon or a control character, or is "." or "..".
bool IsForbiddenName(std::wstring_view name) {
    constexpr std::wstring_view kForbidden = L"\\/:*?\"<>|";
    return name == L"." || name == L".." || std::ranges::any_of(name, [&](wchar_t character) {
               return character < L' ' || kForbidden.find(character) != std::wstring_view::npos;
           });
}

// Checks each file's clusters against the volume's own layout as the walk comes to it, and remembers which file claimed
// each cluster first, so that a second claim makes both files damaged.
class CChainCheck {
public:
    using Item = FileCollection::Item;

    CChainCheck(CVolume& volume, std::unique_ptr<Fat::CVolumeLayout> layout)
        : volume_(volume), layout_(std::move(layout)), owners_(layout_->Geometry().clusters + Fat::kFirstCluster) {
        for (const uint32_t cluster : layout_->SystemClusters())
            owners_[cluster] = kVolumesOwn;
    }

    const Fat::SGeometry& Geometry() const { return layout_->Geometry(); }

    // The root of FAT32 is a chain like any folder's, but one that nothing may share or end early.
    void CheckRoot(const Item& root, const SFile& file, HRESULT located) {
        const uint32_t first = Geometry().rootCluster;
        if (first == 0) {
            folders_.emplace(root.serial, ExtentList{});  // its own region
            enteredFirstClusters_.insert(first);
            return;
        }
        ThrowIfFailed(located);
        folders_.emplace(root.serial, file.extents);
        if (file.extents.empty())
            return;  // The file system says nothing to compare, and can't move what it doesn't show.
        enteredFirstClusters_.insert(first);
        if (const char* damage = Check(root, file, S_OK, 0))
            ThrowUnrecognized(damage);
        if (file.extents.front().lcn + Fat::kFirstCluster != first)
            ThrowUnrecognized("the boot sector and the file system disagree on the root folder");
        if (LinkedTo()[first])
            ThrowUnrecognized("the root folder begins inside another chain");
    }

    // Whether the path of an entry leads to another file or to none, so that the entry is to be told by its place: a
    // name that Windows allows no file, or one listed before in its folder, whose path opens the first. Only a damaged
    // folder lists such a name. Called once for each entry, in the walk's order.
    bool PathLeadsElsewhere(const Item* folder, std::wstring_view name) {
        const uint32_t serial = folder ? folder->serial : UINT32_MAX;
        if (serial != namesListed_.first)
            namesListed_ = {serial, {}};
        const bool isListedAgain = !namesListed_.second.insert(ToLower(name)).second;
        return isListedAgain || IsForbiddenName(name);
    }

    void CheckFile(const std::wstring& path, const Item& item, const SFile& file, HRESULT located) {
        const size_t place = PlaceInItsFolder(item);
        if (file.isDirectory && SUCCEEDED(located) && !file.extents.empty())
            folders_.emplace(item.serial, file.extents);
        if (FAILED(located) && item.parent)
            foldersWithUnlocated_.insert(item.parent->serial);
        if (const char* damage = Check(item, file, located, place))
            MarkDamaged(item.serial, path, damage);
        // Such a folder is left where it is too, as its clusters may be another's.
        if (const char* reason = file.isDirectory ? WhyNotEnter(item, file, located, place) : nullptr) {
            notEntered_.emplace(item.serial, reason);
            if (!damagedSerials_.contains(item.serial))
                MarkDamaged(item.serial, path, reason);
        }
    }

    // Where the boot sector puts the data is only known right when the folders begin there as the file system says;
    // one changed since the volume was mounted would have every raw read miss its mark.
    void ThrowIfNoFolderBeginsInPlace() const {
        if (foldersInPlace_ == 0 && foldersOutOfPlace_ > 0)
            ThrowUnrecognized("no folder begins where the boot sector and the file system put it");
    }

    // A folder that leads into another chain, or back into one that the walk has listed, would be listed without end
    // and hold the bytes of other files as entries.
    bool MayEnter(const std::wstring& path, const Item& folder) const {
        const auto reason = notEntered_.find(folder.serial);
        if (reason == notEntered_.end())
            return true;
        LOG(1, L"Folder \"%s\" is not entered, since %S.", path, reason->second);
        return false;
    }

    // A folder that the walk entered, though a link of the table led into its first cluster, begins inside another
    // chain still when that link means something now that every file is known.
    void MarkFoldersInsideChains() {
        if (seemingInsideChains_.empty())
            return;
        const std::vector<bool> linked = layout_->ClustersLinkedTo();
        for (const auto& [serial, first] : seemingInsideChains_) {
            const Item& folder = volume_.GetFileCollection().Items()[serial];
            if (linked[first] && !damagedSerials_.contains(serial))
                MarkDamaged(serial, GetDrivePath(volume_.GetLetter()) + folder.GetFullPath(), kInsideAnotherChain);
        }
    }

    // An entry in a damaged folder may lie in the bytes of another file, which a move would write over.
    void MarkWhatDamagedFoldersHold() {
        for (const Item& item : volume_.GetFileCollection().Items()) {
            if (item.parent && damagedSerials_.contains(item.parent->serial) && !damagedSerials_.contains(item.serial))
                MarkDamaged(item.serial, GetDrivePath(volume_.GetLetter()) + item.GetFullPath(),
                            "its folder is damaged");
        }
    }

    // As many entries as the volume has room for; a walk that finds more is going round.
    uint64_t MostEntries() const {
        return static_cast<uint64_t>((Geometry().clusters * Geometry().clusterSize + Geometry().rootBytes) /
                                     static_cast<int64_t>(kEntryBytes));
    }

    [[noreturn]] void ThrowUnrecognized(const char* damage) const {
        LOG(1, L"Volume %c: is no FAT that can be trusted: %S.", volume_.GetLetter(), damage);
        throw CAtlException(HRESULT_FROM_WIN32(ERROR_UNRECOGNIZED_VOLUME));
    }

    // A cluster that a chain links to, or that a folder entry names as its first, while the table shows it free, would
    // let a move put data over what that file still holds. The entries of files that the file system can't locate are
    // read from their folders, as nothing else tells where those files begin.
    void MarkContestedClusters() {
        std::vector<uint32_t> contested = layout_->FreeClustersLinkedTo();
        contested.insert(contested.end(), heldFree_.begin(), heldFree_.end());
        for (const uint32_t serial : foldersWithUnlocated_) {
            const auto folder = folders_.find(serial);
            if (folder == folders_.end())
                continue;
            const std::vector<uint8_t> bytes = layout_->ReadFolderBytes(folder->second, layout_->MostFolderBytes());
            for (const uint32_t first : layout_->FirstClustersOfEntries(bytes)) {
                if (layout_->IsCluster(first) && layout_->IsFree(first))
                    contested.push_back(first);
            }
        }
        for (const uint32_t cluster : contested) {
            LOG(1,
                L"Cluster %u belongs to a chain or a folder entry, though the table shows it free; nothing is moved "
                L"there.",
                cluster);
            volume_.MarkContested({cluster - int64_t{Fat::kFirstCluster}, cluster - int64_t{Fat::kFirstCluster} + 1});
        }
    }

    // A damaged root takes the whole volume with it.
    void ThrowIfRootShared() const {
        if (rootShared_)
            ThrowUnrecognized("a file claims clusters of the root folder");
    }

    uint64_t DamagedFiles() const { return damagedSerials_.size(); }

private:
    static constexpr size_t kEntryBytes = 32;
    static constexpr uint32_t kVolumesOwn = UINT32_MAX;  // the owner of the volume's own clusters
    static constexpr const char* kInsideAnotherChain = "it begins inside another chain";

    // Null for a folder that may be listed. Its first cluster decides: one outside the volume, or one where a folder
    // already entered begins, would have the walk list other bytes as entries, or the same folder again at every level.
    const char* WhyNotEnter(const Item& item, const SFile& file, HRESULT located, size_t place) {
        if (damagedSerials_.contains(item.serial))
            return "its chain is damaged";
        if (located == HRESULT_FROM_WIN32(ERROR_INVALID_NAME))
            return "its path leads to another folder, or to none";
        const bool shown = SUCCEEDED(located) && file.extents.IsLoaded() && !file.extents.empty();
        const std::optional<uint32_t> named =
            shown ? std::optional{FirstClusterOf(file.extents)} : FirstClusterInItsFolder(item, place);
        // The file system shows a folder without clusters only when it has nothing to list, so unless its entry says
        // more, it is entered as the file system shows it.
        if (!named)
            return SUCCEEDED(located) && file.extents.IsLoaded() ? nullptr : "nothing tells where it begins";
        const uint32_t first = *named;
        if (first != Geometry().rootCluster && !layout_->IsCluster(first))
            return "its first cluster lies outside the volume";
        // The link may be one of a file without a chain that the walk has yet to come to; then the folder is listed,
        // and judged once every file is known, with what it holds.
        if (first < LinkedTo().size() && LinkedTo()[first]) {
            if (!layout_->HasLinksOfUnseenMeaning())
                return kInsideAnotherChain;
            seemingInsideChains_.emplace(item.serial, first);
        }
        if (!enteredFirstClusters_.insert(first).second)
            return "another folder begins where it does";
        if (const char* damage = shown ? nullptr : FollowUnlocated(item, file, first))
            return damage;
        const std::vector<uint8_t> bytes =
            layout_->ReadFolderBytes(shown ? file.extents : folders_.at(item.serial), Geometry().clusterSize);
        switch (layout_->FindOwnEntry(bytes, first)) {
        case Fat::EOwnEntry::Yes:
            ++foldersInPlace_;
            break;
        case Fat::EOwnEntry::No:
            ++foldersOutOfPlace_;
            return "its first cluster doesn't begin with its own entry";
        case Fat::EOwnEntry::Unknown:
            break;
        }
        return nullptr;
    }

    // The walk lists one folder whole before the next.
    size_t PlaceInItsFolder(const Item& item) {
        const uint32_t folder = item.parent ? item.parent->serial : item.serial;
        if (folder != listedFolder_) {
            listedFolder_ = folder;
            nextPlace_ = 0;
        }
        return nextPlace_++;
    }

    static uint32_t FirstClusterOf(const ExtentList& extents) {
        return static_cast<uint32_t>(extents.front().lcn + Fat::kFirstCluster);
    }

    // When the file system can't tell where a folder lies, its entry still does. On FAT a folder entry that names
    // cluster 0 means the root, as the entry of a folder's parent does; on exFAT it names no cluster at all.
    std::optional<uint32_t> FirstClusterInItsFolder(const Item& item, size_t place) {
        const std::optional<uint32_t> named = EntryFirstCluster(item, place);
        if (named != 0u)
            return named;
        return Geometry().exFat ? std::nullopt : std::optional{Geometry().rootCluster};
    }

    // The file system lists a folder's live entries in the order in which they lie, so an item's entry is the one at
    // the same place among its folder's bytes. Nothing when they don't tell.
    std::optional<uint32_t> EntryFirstCluster(const Item& item, size_t place) {
        if (!item.parent)
            return std::nullopt;
        auto known = entryClusters_.find(item.parent->serial);
        if (known == entryClusters_.end()) {
            const auto folder = folders_.find(item.parent->serial);
            if (folder == folders_.end())
                return std::nullopt;
            const std::vector<uint8_t> bytes = layout_->ReadFolderBytes(folder->second, layout_->MostFolderBytes());
            known = entryClusters_.emplace(item.parent->serial, layout_->FirstClustersOfEntries(bytes)).first;
        }
        if (place >= known->second.size())
            return std::nullopt;
        return known->second[place];
    }

    // The folder is listed by its chain in the table, which also tells where the entries of what it holds lie.
    const char* FollowUnlocated(const Item& item, const SFile& file, uint32_t first) {
        const Fat::SChain chain =
            layout_->ClustersOf(Walked(item, file, first),
                                static_cast<size_t>(std::max<int64_t>(ClustersFor(layout_->MostFolderBytes()), 1)));
        if (chain.damage != Fat::EChainDamage::None)
            return Fat::Describe(chain.damage);
        ExtentList extents;
        for (const uint32_t cluster : chain.clusters)
            extents.Append(cluster - int64_t{Fat::kFirstCluster}, 1);
        folders_.emplace(item.serial, std::move(extents));
        return nullptr;
    }

    // Null for a sound chain.
    const char* Check(const Item& item, const SFile& file, HRESULT located, size_t place) {
        if (located == HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT)) {
            ClaimWhatItsEntryShows(item, file, place);
            return "the file system finds it corrupt";
        }
        // A file that doesn't open can't be moved either, but its entry still holds its clusters: a second entry for
        // another file's clusters, under a name that Windows can't open, loses them when that file moves.
        if (FAILED(located))
            return Geometry().exFat ? nullptr : ClaimWhatItsEntryShows(item, file, place);
        // One whose extents couldn't be read is read again before it is moved.
        if (!file.extents.IsLoaded() || (file.sizeUnknown && !file.isDirectory))
            return nullptr;
        const int64_t needed = file.isDirectory ? 1 : ClustersFor(file.size);
        if (file.extents.empty())
            return !file.isDirectory && needed > 0 ? "it has a size, but no clusters" : nullptr;

        const auto first = static_cast<uint32_t>(file.extents.front().lcn + Fat::kFirstCluster);
        if (!layout_->IsCluster(first))
            return "its first cluster lies outside the data";
        const int64_t most = file.isDirectory ? std::max<int64_t>(ClustersFor(layout_->MostFolderBytes()), 1) : needed;
        const Fat::SChain chain = layout_->ClustersOf(Walked(item, file, first), static_cast<size_t>(most));
        HoldFreeClusters(chain.clusters);
        const char* shared = Claim(item, chain.clusters);
        if (chain.damage != Fat::EChainDamage::None)
            return Fat::Describe(chain.damage);
        if (shared)
            return shared;
        if (static_cast<int64_t>(chain.clusters.size()) < needed)
            return "its chain ends before its size";
        if (!SameClusters(chain.clusters, file.extents))
            return "the file system and the table disagree on its clusters";
        return nullptr;
    }

    // A chain that runs into another file's is what makes the file system call a file corrupt, and the other file
    // still shares those clusters: a move of it would free what the corrupt one links to. Where the volume's layout
    // finds the file's clusters without the file system, from its entry, they are claimed as any file's are. An exFAT
    // layout finds the entry by its name; on FAT the entry at the file's place in its folder names its first cluster.
    // A FAT folder's first cluster never moves, so only a file's are claimed there. Null unless they are shared.
    const char* ClaimWhatItsEntryShows(const Item& item, const SFile& file, size_t place) {
        uint32_t first = 0;
        if (!Geometry().exFat) {
            const std::optional<uint32_t> named = file.isDirectory ? std::nullopt : EntryFirstCluster(item, place);
            if (!named || !layout_->IsCluster(*named))
                return nullptr;
            first = *named;
        }
        // Without a size, the chain is followed to its end.
        const int64_t needed = file.isDirectory ? ClustersFor(layout_->MostFolderBytes())
                               : file.size > 0  ? ClustersFor(file.size)
                                                : Geometry().clusters;
        const auto most = static_cast<size_t>(std::clamp<int64_t>(needed, 1, Geometry().clusters));
        std::vector<uint32_t> clusters = layout_->ClustersOf(Walked(item, file, first), most).clusters;
        std::erase_if(clusters, [this](uint32_t cluster) { return !layout_->IsCluster(cluster); });
        HoldFreeClusters(clusters);
        return Claim(item, clusters);
    }

    Fat::SWalkedFile Walked(const Item& item, const SFile& file, uint32_t first) const {
        const auto folder = item.parent ? folders_.find(item.parent->serial) : folders_.end();
        return {.folderSerial = item.parent ? item.parent->serial : 0,
                .folderExtents = folder == folders_.end() ? nullptr : &folder->second,
                .isRoot = !item.parent,
                .name = item.name,
                .firstCluster = first,
                .isDirectory = file.isDirectory,
                .size = file.size};
    }

    // A file's cluster that the volume shows free is one that a move could be given and write over.
    void HoldFreeClusters(const std::vector<uint32_t>& clusters) {
        for (const uint32_t cluster : clusters) {
            if (layout_->IsFree(cluster))
                heldFree_.push_back(cluster);
        }
    }

    const std::vector<bool>& LinkedTo() {
        if (linkedTo_.empty())
            linkedTo_ = layout_->ClustersLinkedTo();
        return linkedTo_;
    }

    const char* Claim(const Item& item, const std::vector<uint32_t>& clusters) {
        const char* damage = nullptr;
        for (const uint32_t cluster : clusters) {
            uint32_t& owner = owners_[cluster];
            if (owner == kVolumesOwn) {
                damage = "it shares clusters with the volume's own structures";
            } else if (owner == 0) {
                owner = item.serial + 1;
            } else if (owner != item.serial + 1) {
                damage = "it shares clusters with another file or folder";
                MarkOwnerDamaged(owner - 1);
            }
        }
        return damage;
    }

    void MarkOwnerDamaged(uint32_t serial) {
        const Item& owner = volume_.GetFileCollection().Items()[serial];
        if (!owner.parent) {
            rootShared_ = true;
            return;
        }
        const std::wstring path = GetDrivePath(volume_.GetLetter()) + owner.GetFullPath();
        if (!volume_.IsDamagedFile(path))
            MarkDamaged(serial, path, "another file or folder claims its clusters");
    }

    void MarkDamaged(uint32_t serial, const std::wstring& path, const char* damage) {
        LOG(1, L"File \"%s\" is left where it is, since %S.", path, damage);
        volume_.MarkDamagedFile(path);
        damagedSerials_.insert(serial);
    }

    static bool SameClusters(const std::vector<uint32_t>& chain, const ExtentList& extents) {
        size_t next = 0;
        for (const SFileFragment& extent : extents) {
            for (int64_t lcn = extent.lcn; lcn < extent.lcn + extent.LcnCount; ++lcn) {
                if (next == chain.size() || chain[next++] != lcn + Fat::kFirstCluster)
                    return false;
            }
        }
        return next == chain.size();
    }

    int64_t ClustersFor(int64_t bytes) const { return (bytes + Geometry().clusterSize - 1) / Geometry().clusterSize; }

    CVolume& volume_;
    std::unique_ptr<Fat::CVolumeLayout> layout_;
    std::vector<uint32_t> owners_;             // the serial of the first item to claim each cluster, plus 1
    std::map<uint32_t, ExtentList> folders_;   // by serial; no extents for a root with a region of its own
    std::set<uint32_t> foldersWithUnlocated_;  // by serial
    std::set<uint32_t> damagedSerials_;
    std::map<uint32_t, const char*> notEntered_;               // why, by serial
    std::set<uint32_t> enteredFirstClusters_;                  // the root's among them, 0 for one of its own region
    uint32_t listedFolder_ = UINT32_MAX;                       // the serial of the folder whose entries come now
    size_t nextPlace_ = 0;                                     // among them
    std::map<uint32_t, std::vector<uint32_t>> entryClusters_;  // by serial, for folders that hold unlocated ones
    std::pair<uint32_t, std::set<std::wstring>> namesListed_;  // the serial of the folder listed now, and its names
    std::vector<bool> linkedTo_;                               // by cluster number, once a folder asks
    std::map<uint32_t, uint32_t> seemingInsideChains_;         // first clusters of folders, by serial
    std::vector<uint32_t> heldFree_;                           // clusters of files that the volume shows free
    uint64_t foldersInPlace_ = 0;
    uint64_t foldersOutOfPlace_ = 0;
    bool rootShared_ = false;
};

class CFatAnalysis {
public:
    explicit CFatAnalysis(SAnalysisRun& run) : run_(run), collection_(run.volume.GetFileCollection()) {}

    bool Run() {
        constexpr const char* kLogFunction = "CAnalysis::AnalyzeFatVolume";
        run_.Report(EOperationState::Started);
        CChainCheck chains(run_.volume, Fat::ReadVolumeLayout(run_.volume));
        chains_ = &chains;
        // The fragments go into the index at once when every file is known, as an index that grows one file at a time
        // is searched from its root for each, and outgrows the processor's cache on a large volume.
        collection_.BeginFilling();
        bool walked = false;
        try {
            walked = EnumerateVolumeFiles(GetDrivePath(run_.volume.GetLetter()), &AddRoot(),
                                          std::bind_front(&CFatAnalysis::AnalyzeFatFile, this),
                                          [&chains](const SFolderEntry& entry, const Item* folder) {
                                              return chains.MayEnter(entry.path, *folder);
                                          });
        } catch (...) {
            collection_.EndFilling();  // so that the files found so far stay whole
            throw;
        }
        collection_.EndFilling();
        collection_.Dump();
        chains.ThrowIfRootShared();
        if (walked) {
            chains.ThrowIfNoFolderBeginsInPlace();
            chains.MarkFoldersInsideChains();
            chains.MarkWhatDamagedFoldersHold();
            chains.MarkContestedClusters();
            ThrowIfVolumeStoppedAnswering();
            run_.Finish();
        } else {
            run_.Report(EOperationState::Aborted);
        }
        LOG(1, L"Processed (%I64u/%I64u) files.", rows_, files_);
        LOG(1, L"Files left where they are: %I64u.", chains.DamagedFiles());
        return walked;
    }

private:
    using Item = FileCollection::Item;

    const Item& AddRoot() {
        SFile root{.isDirectory = true};
        const HRESULT located =
            CAnalysis::GetFileFragmentsAndSize(root, GetRootPath(run_.volume.GetLetter()), run_.volume);
        const Item& item = collection_.AddFile(root, nullptr);
        chains_->CheckRoot(item, root, located);
        return item;
    }

    bool AnalyzeFatFile(const SFolderEntry& entry, const Item* folder, const Item*& item) {
        constexpr const char* kLogFunction = "CAnalysis::AnalyzeFatFile";
        LOG(1, L"Analyzing file %s", entry.path);
        if (!CheckPauseAndAbort(run_.reporter, run_.type, EReportAbort::No)) {
            LOG(1, L"Aborting...");
            return false;
        }
        if (++files_ > chains_->MostEntries())
            chains_->ThrowUnrecognized("its folders list more entries than it has room for");
        SFile file{.name = entry.Name(), .isDirectory = entry.IsFolder()};
        HRESULT located = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
        if (chains_->PathLeadsElsewhere(folder, entry.Name()))
            file.size = int64_t{entry.found.nFileSizeHigh} << 32 | entry.found.nFileSizeLow;  // as its folder lists it
        else
            located = CAnalysis::GetFileFragmentsAndSize(file, entry.path, run_.volume);
        if (FAILED(located))
            LOG(1, L"Can't read where file %s lies: 0x%08x.", entry.path, located);
        if (file.extents.IsLoaded())
            AdvanceProgress(file.extents.AllocatedClusters());
        item = &collection_.AddFile(file, folder);
        chains_->CheckFile(entry.path, *item, file, located);
        if (run_.BelongsInList(file.extents.ExtentCount(), file.isDirectory)) {
            ++rows_;
            run_.volume.UpdateFragmentedFiles({MakeRow(entry.path, file)});
        }
        return true;
    }

    // A drive that was pulled out may still answer some calls with what the file system kept of it. The drive's own
    // error is what the user needs to hear.
    void ThrowIfVolumeStoppedAnswering() const {
        int64_t clusters = 0;
        ThrowIfFailed(GetClustersCount(run_.volume.GetHandle(), clusters));
    }

    void AdvanceProgress(int64_t clusters) {
        clustersSeen_ += clusters;
        // Files can grow during the walk.
        const int64_t total = std::max({run_.volume.GetUsedClusters(), clustersSeen_, int64_t{1}});
        run_.reporter.ReportProgress(run_.type, static_cast<double>(clustersSeen_) / static_cast<double>(total));
    }

    SAnalysisRun& run_;
    FileCollection& collection_;
    CChainCheck* chains_ = nullptr;
    uint64_t files_ = 0;
    uint64_t rows_ = 0;
    int64_t clustersSeen_ = 0;
};

}  // namespace

bool CAnalysis::AnalyzeFatVolume(SAnalysisRun& run) {
    return CFatAnalysis(run).Run();
}
