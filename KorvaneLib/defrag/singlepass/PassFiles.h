#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "KorvaneLib/defrag/SizeIndex.h"
#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/defrag/rules/FileMarks.h"
#include "KorvaneLib/defrag/singlepass/MisplacedRun.h"
#include "KorvaneLib/defrag/singlepass/ObstacleMap.h"
#include "KorvaneLib/volume/files/FileCollection.h"

namespace DefragVolumeSinglePassHelper {

using Item = FileCollection::Item;
using Fragment = FileCollection::Fragment;

// What the pass knows of the files beyond their places: which may move, which fits a gap, and which are in the way.
class CPassFiles {
public:
    CPassFiles(SMoveContext& context, const SAdditionalDefragParameters& parameters);

    bool IsMovable(const Item& file) const { return marks_.IsMovable(file); }
    bool IsLarge(const Item& file) const { return marks_.IsLarge(file); }
    void LeaveAlone(const Item& file);

    // Keeps a movable file out of the choice for a while, and lets it in again.
    void SetAside(const Item& file) { Forget(file); }
    void BringBack(const Item& file) {
        Changing(file, [] {});
    }

    // Heeds the fragment's own mark and the system's files, but not what the user or the pass decided about the file.
    bool IsFragmentMovable(const Fragment& fragment) const;
    // How often IsFragmentMovable has said no, each time with a line in the log.
    uint64_t Refusals() const { return refusals_; }
    void MarkUnmovable(const Fragment& fragment);
    // Twice makes it unmovable.
    void MarkSuspicious(const Fragment& fragment);

    // Among the movable files that are not large, may be laid anywhere and have a piece at or above the front; of files
    // of one size, the one that reaches highest. Null when there is none.
    const Item* LargestUpTo(int64_t size, int64_t frontLcn);
    const Item* Smallest(int64_t frontLcn);
    bool HasMovable(int64_t frontLcn) {
        return smallFiles_.HasAny(frontLcn) || largeFiles_.HasAny(frontLcn) || laidWhereTheyBegin_.HasAny(frontLcn);
    }

    // Unmovable files, large files, and the clusters that no file owned when the pass began.
    const CObstacleMap& Obstacles() const { return obstacles_; }
    // Told of every change to the obstacles and to what is unmovable.
    CMisplacedRun& Misplaced() { return misplaced_; }

    // Whatever changes the file's fragments in the collection has to do it through here.
    template <typename Change>
    void Changing(const Item& file, Change change) {
        Forget(file);
        change();
        Enter(file);
    }

private:
    using FragmentKey = std::pair<uint32_t, int64_t>;
    static constexpr int kUnmovable = 2;

    // Where a file's entry went.
    struct SPlace {
        const CSizeIndex<const Item*>* index = nullptr;
        CSizeIndex<const Item*>::Place place = nullptr;
    };

    static FragmentKey KeyOf(const Fragment& fragment) { return {fragment.owner->serial, fragment.lcn}; }

    void Enter(const Item& file);
    void EnterAll();
    // The obstacles and pinned pieces among the file's fragments; returns the start of its highest fragment, or -1.
    int64_t EnterFragments(const Item& file);
    void Forget(const Item& file);
    void EnterUnknownClusters(SMoveContext& context);
    bool IsObstacle(const Item& file) const { return !IsMovable(file) || IsLarge(file); }
    // FAT and exFAT keep a folder's first cluster where it is, so the folder can be laid only where it begins.
    bool KeepsItsStart(const Item& file) const { return file.isFolder && foldersKeepTheirStart_; }
    bool IsPinned(const Fragment& fragment) const;
    CSizeIndex<const Item*>& IndexOf(const Item& file) {
        return KeepsItsStart(file) ? laidWhereTheyBegin_ : IsLarge(file) ? largeFiles_ : smallFiles_;
    }
    SPlace& PlaceOf(const Item& file);

    const FileCollection& collection_;
    const bool foldersKeepTheirStart_;
    CFileMarks marks_;
    std::map<FragmentKey, int> fragmentMarks_;
    CSizeIndex<const Item*> smallFiles_;  // by the start of their highest piece
    CSizeIndex<const Item*> largeFiles_;
    // Never chosen for a gap, but the walk goes on while one lies ahead.
    CSizeIndex<const Item*> laidWhereTheyBegin_;
    std::vector<SPlace> places_;  // by the files' serial numbers
    CObstacleMap obstacles_;
    CMisplacedRun misplaced_;
    mutable uint64_t refusals_ = 0;
};

}  // namespace DefragVolumeSinglePassHelper
