#include "KorvaneLib/defrag/singlepass/PassFiles.h"

#include <algorithm>
#include <utility>

#include "KorvaneLib/Public/Common/Log.h"

namespace DefragVolumeSinglePassHelper {

CPassFiles::CPassFiles(SMoveContext& context, const SAdditionalDefragParameters& parameters)
    : collection_(context.volume.GetFileCollection()),
      foldersKeepTheirStart_(context.volume.IsFat()),
      marks_(context.volume, parameters),
      places_(collection_.Items().size()) {
    EnterAll();
    EnterUnknownClusters(context);
}

void CPassFiles::LeaveAlone(const Item& file) {
    Changing(file, [&] { marks_.LeaveAlone(file); });
}

bool CPassFiles::IsFragmentMovable(const Fragment& fragment) const {
    if (!IsPinned(fragment))
        return true;
    ++refusals_;
    LOG(1, L"Unmovable fragment of file: %d", fragment.owner->serial);
    return false;
}

void CPassFiles::MarkUnmovable(const Fragment& fragment) {
    fragmentMarks_[KeyOf(fragment)] = kUnmovable;
    misplaced_.NoteArrival({fragment.lcn, fragment.EndLcn()});
}

void CPassFiles::MarkSuspicious(const Fragment& fragment) {
    ++fragmentMarks_[KeyOf(fragment)];
    misplaced_.NoteArrival({fragment.lcn, fragment.EndLcn()});
}

bool CPassFiles::IsPinned(const Fragment& fragment) const {
    const auto mark = fragmentMarks_.find(KeyOf(fragment));
    return marks_.IsSystemFile(*fragment.owner) || (fragment.vcn == 0 && KeepsItsStart(*fragment.owner)) ||
           (mark != fragmentMarks_.end() && mark->second >= kUnmovable);
}

const Item* CPassFiles::LargestUpTo(int64_t size, int64_t frontLcn) {
    const auto found = smallFiles_.LargestUpTo(size, frontLcn, ETie::HighestStart);
    return found ? *found : nullptr;
}

const Item* CPassFiles::Smallest(int64_t frontLcn) {
    const auto found = smallFiles_.Smallest(frontLcn, ETie::HighestStart);
    return found ? *found : nullptr;
}

void CPassFiles::Enter(const Item& file) {
    const int64_t highestStart = EnterFragments(file);
    if (IsMovable(file) && highestStart >= 0)
        PlaceOf(file) = {&IndexOf(file), IndexOf(file).Insert(file.allocatedClusters, highestStart, &file)};
}

// As Enter for each file, with each index filled at once.
void CPassFiles::EnterAll() {
    std::vector<CSizeIndex<const Item*>::SCandidate> small, large, whereTheyBegin;
    for (const Item& file : collection_.Items()) {
        const int64_t highestStart = EnterFragments(file);
        if (IsMovable(file) && highestStart >= 0)
            (KeepsItsStart(file) ? whereTheyBegin
             : IsLarge(file)     ? large
                                 : small)
                .push_back({file.allocatedClusters, highestStart, &file});
    }
    const auto fill = [&](CSizeIndex<const Item*>& index, std::vector<CSizeIndex<const Item*>::SCandidate> files) {
        const std::vector<CSizeIndex<const Item*>::Place> places = index.Fill(files);
        for (size_t file = 0; file < files.size(); ++file)
            PlaceOf(*files[file].value) = {&index, places[file]};
    };
    fill(smallFiles_, std::move(small));
    fill(largeFiles_, std::move(large));
    fill(laidWhereTheyBegin_, std::move(whereTheyBegin));
}

int64_t CPassFiles::EnterFragments(const Item& file) {
    int64_t highestStart = -1;
    for (const Fragment& fragment : collection_.FragmentsOf(file)) {
        highestStart = std::max(highestStart, fragment.lcn);
        const SClusterRange clusters{fragment.lcn, fragment.EndLcn()};
        if (IsObstacle(file))
            obstacles_.Add(clusters);
        if (IsObstacle(file) || IsPinned(fragment))
            misplaced_.NoteArrival(clusters);
    }
    return highestStart;
}

void CPassFiles::Forget(const Item& file) {
    int64_t highestStart = -1;
    for (const Fragment& fragment : collection_.FragmentsOf(file)) {
        highestStart = std::max(highestStart, fragment.lcn);
        if (IsObstacle(file)) {
            obstacles_.Remove(fragment.lcn);
            misplaced_.NoteDeparture(fragment.lcn);
        }
    }
    CSizeIndex<const Item*>& index = IndexOf(file);
    const SPlace place = std::exchange(PlaceOf(file), {});
    index.Erase(file.allocatedClusters, highestStart, &file, place.index == &index ? place.place : nullptr);
}

CPassFiles::SPlace& CPassFiles::PlaceOf(const Item& file) {
    if (file.serial >= places_.size())
        places_.resize(file.serial + 1);
    return places_[file.serial];
}

void CPassFiles::EnterUnknownClusters(SMoveContext& context) {
    const auto enterUsedRuns = [&](SClusterRange unowned) {
        while (!unowned.IsEmpty()) {
            const int64_t used = context.freeSpace.RunLength(EClusterState::Used, unowned, EDirection::Up);
            if (used > 0)
                obstacles_.Add({unowned.start, unowned.start + used});
            unowned.start += used;
            unowned.start += context.freeSpace.RunLength(EClusterState::Free, unowned, EDirection::Up);
        }
    };
    int64_t ownedUntil = 0;
    for (const Fragment& fragment : collection_.ByLcn()) {
        enterUsedRuns({ownedUntil, fragment.lcn});
        ownedUntil = std::max(ownedUntil, fragment.EndLcn());
    }
    enterUsedRuns({ownedUntil, context.volume.GetClusterCount()});
}

}  // namespace DefragVolumeSinglePassHelper
