#include "KorvaneLib/volume/files/FileCollection.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Thread.h"

namespace {
constexpr DWORD kLockRetryMilliseconds = 5;
const ExtentList kNoExtents;
}  // namespace

std::wstring FileCollection::Item::GetFullPath() const {
    if (!parent)
        return L"\\";
    size_t length = 0;
    for (const Item* item = this; item->parent; item = item->parent)
        length += 1 + item->name.size();

    std::wstring path(length, L'\\');
    for (const Item* item = this; item->parent; item = item->parent) {
        length -= 1 + item->name.size();
        item->name.copy(&path[length + 1], item->name.size());
    }
    return path;
}

const FileCollection::Item& FileCollection::AddFile(const SFile& file, const Item* parent) {
    return AddFileView({.name = file.name,
                        .isDirectory = file.isDirectory,
                        .size = file.size,
                        .extentsLoaded = file.extents.IsLoaded(),
                        .extents = {file.extents.begin(), file.extents.end()}},
                       parent);
}

const FileCollection::Item& FileCollection::AddFileView(const SFileView& file, const Item* parent) {
    const std::lock_guard lock(lock_);
    std::deque<Item>& items = store_->items;
    if (!parent && !items.empty())
        throw std::invalid_argument("Invalid parent");

    Item& item = items.emplace_back(Item{.name = file.nameIsAdopted ? file.name : store_->names.Store(file.name),
                                         .parent = parent,
                                         .size = file.size,
                                         .serial = static_cast<uint32_t>(items.size()),
                                         .isFolder = file.isDirectory});
    firstFragments_.push_back(nullptr);
    AddFragments(item, file.extentsLoaded, file.extents);
    return item;
}

void FileCollection::AddLaterFragments(const Item& item, bool extentsLoaded, std::span<const SFileFragment> extents) {
    const std::lock_guard lock(lock_);
    if (!IsCurrent(item))
        throw std::invalid_argument("Invalid item");
    AddFragments(store_->items[item.serial], extentsLoaded, extents);
}

void FileCollection::UpdateFragments(const Item& item, const ExtentList& extents) {
    const std::lock_guard lock(lock_);
    // An item kept from before the collection was filled again belongs to a store that is gone from the index.
    if (!IsCurrent(item)) {
        LOG(1, L"File \"%s\" is no longer in the collection.", item.GetFullPath());
        return;
    }
    const Item before = item;
    ReplaceFragments(store_->items[item.serial], extents);
    // The console echoes every level; a line for each moved file belongs only to a detailed log.
    if (Logger::GetLevel() >= 3) {
        LOG(3, L"File \"%s\", before: %I64d, %d, after: %I64d, %d.", item.GetFullPath(), before.allocatedClusters,
            before.fragmentCount, item.allocatedClusters, item.fragmentCount);
    }
}

void FileCollection::AddFragments(Item& item, bool loaded, std::span<const SFileFragment> extents) {
    item.virtualClusters = item.allocatedClusters = item.fragmentCount = 0;
    if (!loaded) {
        LOG(1, L"No fragments for file \"%s\".", std::wstring{item.name});
        return;
    }
    for (const SFileFragment& extent : extents) {
        SNode& node = filling_ ? nodes_.Append() : nodes_.New();
        static_cast<Fragment&>(node) = {extent.lcn, item.virtualClusters, extent.LcnCount, extent.Vcn, &item};
        node.serial = item.serial;
        if (!filling_) {
            if (byLcn_.insert_unique(node).second) {
                byOwner_.insert(byOwner_.end(), node);  // the newest item's fragments come last
                if (!firstFragments_[item.serial])
                    firstFragments_[item.serial] = &node;
            } else {
                nodes_.Free(node);
            }
        }
        item.virtualClusters += extent.Vcn;
        item.allocatedClusters += extent.LcnCount;
        ++item.fragmentCount;
    }
}

// The result is that of removing the item's fragments and adding the new ones. A fragment that starts where the old one
// at its position did keeps its node where it is, which spares two searches for every piece that a move leaves alone.
// The other old nodes are reused in their order, so that the item's nodes keep the order of their offsets, and are
// entered again by cluster from near where the last moved file went.
void FileCollection::ReplaceFragments(Item& item, const ExtentList& extents) {
    std::vector<SNode*>& old = replaced_;
    old.clear();
    for (const auto range = FragmentsOf(item); const Fragment& fragment : range)
        old.push_back(const_cast<SNode*>(static_cast<const SNode*>(&fragment)));
    const ExtentList& loaded = extents.IsLoaded() ? extents : kNoExtents;
    const std::span<const SFileFragment> wanted(loaded.begin(), loaded.end());
    MarkKeptNodes(old, wanted);
    for (size_t n = 0; n < old.size(); ++n) {
        if (fates_[n] != ENodeFate::Kept)
            UnlinkByLcn(*old[n]);
    }

    std::vector<SNode*>& added = added_;
    added.clear();
    size_t next = 0;  // the first old node that a later fragment may still reuse
    SNode* first = nullptr;
    item.virtualClusters = item.allocatedClusters = item.fragmentCount = 0;
    // In the log this is the adding of the new fragments.
    if (!extents.IsLoaded())
        LOG_AS("FileCollection::AddFragments", 1, L"No fragments for file \"%s\".", std::wstring{item.name});
    for (size_t position = 0; position < wanted.size(); ++position) {
        const SFileFragment& extent = wanted[position];
        SNode* node = nullptr;
        if (position < old.size() && fates_[position] == ENodeFate::Kept) {
            node = old[position];
            next = position + 1;
        } else if (LcnIndex::insert_commit_data place;
                   byLcn_.insert_unique_check(HintFor(extent.lcn), extent.lcn, place).second) {
            const bool reuses = next < old.size() && fates_[next] == ENodeFate::Free;
            node = reuses ? old[next] : &nodes_.New();
            if (reuses)
                fates_[next++] = ENodeFate::Reused;
            else
                added.push_back(node);
            node->lcn = extent.lcn;
            byLcn_.insert_unique_commit(*node, place);
            lastEntered_ = node;
        }
        if (node) {
            static_cast<Fragment&>(*node) = {extent.lcn, item.virtualClusters, extent.LcnCount, extent.Vcn, &item};
            node->serial = item.serial;
            if (!first)
                first = node;
        }
        item.virtualClusters += extent.Vcn;
        item.allocatedClusters += extent.LcnCount;
        ++item.fragmentCount;
    }
    // The new nodes find their places among the item's only once the old ones hold their new offsets.
    for (size_t n = 0; n < old.size(); ++n) {
        if (fates_[n] == ENodeFate::Free) {
            byOwner_.erase(byOwner_.iterator_to(*old[n]));
            nodes_.Free(*old[n]);
        }
    }
    for (SNode* node : added)
        byOwner_.insert(*node);
    firstFragments_[item.serial] = first;
}

// An old node stays where it is when the fragment at its position starts at its cluster. Where two new fragments
// share a start, only the first may hold it, so then none stays.
void FileCollection::MarkKeptNodes(const std::vector<SNode*>& old, std::span<const SFileFragment> extents) {
    fates_.assign(old.size(), ENodeFate::Free);
    bool anyKept = false;
    for (size_t n = 0; n < old.size() && n < extents.size(); ++n) {
        if (extents[n].lcn == old[n]->lcn) {
            fates_[n] = ENodeFate::Kept;
            anyKept = true;
        }
    }
    if (!anyKept)
        return;
    std::vector<int64_t>& starts = starts_;
    starts.clear();
    for (const SFileFragment& extent : extents)
        starts.push_back(extent.lcn);
    std::ranges::sort(starts);
    if (std::ranges::adjacent_find(starts) != starts.end())
        fates_.assign(old.size(), ENodeFate::Free);
}

// What points at the node moves to a neighbour, rather than forget where the engine is.
void FileCollection::UnlinkByLcn(SNode& node) {
    const auto at = byLcn_.iterator_to(node);
    if (finger_.load(std::memory_order_relaxed) == &node || lastEntered_ == &node) {
        const auto neighbour = at != byLcn_.begin() ? std::prev(at) : std::next(at);
        const SNode* const replacement = neighbour == byLcn_.end() ? nullptr : &*neighbour;
        if (finger_.load(std::memory_order_relaxed) == &node)
            finger_.store(replacement, std::memory_order_relaxed);
        if (lastEntered_ == &node)
            lastEntered_ = replacement;
    }
    byLcn_.erase(at);
}

// The node that will follow a fragment at the cluster, when a few steps from the last fragment entered or from the last
// look can tell, so that entering it needs no search. Moves mostly go one after another into the same stretch, or to
// where the engine has just looked. A wrong hint only costs the search.
FileCollection::LcnIndex::const_iterator FileCollection::HintFor(int64_t lcn) const {
    for (const SNode* from : {lastEntered_, finger_.load(std::memory_order_relaxed)}) {
        if (const std::optional<const SNode*> floor = FloorNear(from, lcn))
            return *floor ? std::next(byLcn_.iterator_to(**floor)) : byLcn_.begin();
    }
    return byLcn_.end();
}

void FileCollection::Clear() {
    const std::lock_guard lock(lock_);
    byLcn_.clear();
    byOwner_.clear();
    nodes_.Clear();
    firstFragments_.clear();
    finger_ = nullptr;
    lastEntered_ = nullptr;
    filling_ = false;
    store_ = std::make_shared<SStore>();
}

void FileCollection::AdoptNames(CNamePool names) {
    const std::lock_guard lock(lock_);
    store_->adopted.push_back(std::move(names));
}

void FileCollection::BeginFilling() {
    const std::lock_guard lock(lock_);
    filling_ = true;
    firstGathered_ = nodes_.Appended();
}

void FileCollection::EndFilling() {
    const std::lock_guard lock(lock_);
    LinkGathered();
    filling_ = false;
}

// Both orderings are built from sorted fragments, each added at its end, so no search walks the trees. They are
// built side by side, as each has links of its own in every node.
void FileCollection::LinkGathered() {
    struct SPlace {
        int64_t lcn;
        size_t node;  // in the order of addition, which decides between two fragments with one start
    };
    const size_t first = firstGathered_;
    std::vector<SPlace> places;
    places.reserve(nodes_.Appended() - first);
    for (size_t node = first; node < nodes_.Appended(); ++node)
        places.push_back({nodes_[node].lcn, node});
    std::ranges::sort(
        places, [](const SPlace& a, const SPlace& b) { return a.lcn != b.lcn ? a.lcn < b.lcn : a.node < b.node; });

    std::vector<bool> left(places.size());  // out of the index, since an earlier fragment starts at its cluster
    const bool wasEmpty = byLcn_.empty();
    for (size_t i = 0; i < places.size(); ++i) {
        const int64_t lcn = places[i].lcn;
        left[places[i].node - first] =
            (i > 0 && places[i - 1].lcn == lcn) || (!wasEmpty && byLcn_.find(lcn) != byLcn_.end());
    }

    const auto linkByLcn = [&] {
        for (const SPlace& place : places) {
            if (left[place.node - first])
                continue;
            if (wasEmpty)
                byLcn_.push_back(nodes_[place.node]);
            else
                byLcn_.insert_unique(byLcn_.upper_bound(place.lcn), nodes_[place.node]);
        }
    };
    std::optional<CThread> helper;
    try {
        helper.emplace(linkByLcn);
    } catch (const CAtlException&) {
        linkByLcn();  // without a second thread, one after the other
    }
    for (size_t n = first; n < nodes_.Appended(); ++n) {
        if (left[n - first])
            continue;
        SNode& node = nodes_[n];
        byOwner_.push_back(node);
        if (!firstFragments_[node.serial])
            firstFragments_[node.serial] = &node;
    }
    helper.reset();
    for (size_t n = first; n < nodes_.Appended(); ++n) {
        if (left[n - first])
            nodes_.Free(nodes_[n]);
    }
}

FileCollection::OwnerRange FileCollection::FragmentsOf(const Item& item) const {
    if (!IsCurrent(item) || !firstFragments_[item.serial])
        return {byOwner_.end(), byOwner_.end()};
    const auto first = byOwner_.iterator_to(*firstFragments_[item.serial]);
    auto end = first;
    while (end != byOwner_.end() && end->owner == &item)
        ++end;
    return {first, end};
}

bool FileCollection::IsCurrent(const Item& item) const {
    const std::deque<Item>& items = store_->items;
    return item.serial < items.size() && &items[item.serial] == &item;
}

const FileCollection::Fragment* FileCollection::FindFragmentAt(int64_t lcn) const {
    const SNode* const floor = FindFloorNearby(lcn);
    return floor && lcn < floor->EndLcn() ? floor : nullptr;
}

const FileCollection::Fragment* FileCollection::FindFragmentFrom(int64_t lcn) const {
    const SNode* const floor = FindFloorNearby(lcn);
    if (floor && lcn < floor->EndLcn())
        return floor;
    const auto next = floor ? std::next(byLcn_.iterator_to(*floor)) : byLcn_.begin();
    return next == byLcn_.end() ? nullptr : &*next;
}

// Steps from where the last look ended, or from the last fragment that a move entered, are cheaper than a search
// through a tree that outgrows the processor's cache.
const FileCollection::SNode* FileCollection::FindFloorNearby(int64_t lcn) const {
    std::optional<const SNode*> floor = FloorNear(finger_.load(std::memory_order_relaxed), lcn);
    if (!floor)
        floor = FloorNear(lastEntered_, lcn);
    const SNode* const found = floor ? *floor : FindFloor(lcn);
    if (found)
        finger_.store(found, std::memory_order_relaxed);
    return found;
}

// The fragment that starts last at or before the cluster, or null.
const FileCollection::SNode* FileCollection::FindFloor(int64_t lcn) const {
    const auto next = byLcn_.upper_bound(lcn);
    return next == byLcn_.begin() ? nullptr : &*std::prev(next);
}

// The same when it lies a step or two from the node, else nothing.
std::optional<const FileCollection::SNode*> FileCollection::FloorNear(const SNode* finger, int64_t lcn) const {
    constexpr int kSteps = 2;
    if (!finger)
        return std::nullopt;
    auto at = byLcn_.iterator_to(*finger);
    if (finger->lcn <= lcn) {
        for (int step = 0; step < kSteps; ++step, ++at) {
            const auto next = std::next(at);
            if (next == byLcn_.end() || lcn < next->lcn)
                return &*at;
        }
        return std::nullopt;
    }
    for (int step = 0; step < kSteps; ++step) {
        if (at == byLcn_.begin())
            return static_cast<const SNode*>(nullptr);
        if ((--at)->lcn <= lcn)
            return &*at;
    }
    return std::nullopt;
}

const FileCollection::Fragment* FileCollection::FindFragmentByVcn(const Item& item, int64_t vcn) const {
    // Most files have a few fragments, which a walk from the first finds sooner than a search.
    constexpr int kSteps = 8;
    if (!IsCurrent(item) || !firstFragments_[item.serial])
        return nullptr;
    auto at = byOwner_.iterator_to(*firstFragments_[item.serial]);
    if (vcn < at->vcn)
        return nullptr;
    for (int step = 0; step < kSteps; ++step, ++at) {
        const auto next = std::next(at);
        if (next == byOwner_.end() || next->owner != &item || vcn < next->vcn)
            return &*at;
    }
    const auto next = byOwner_.upper_bound(std::pair{item.serial, vcn});
    if (next == byOwner_.begin())
        return nullptr;
    const Fragment& fragment = *std::prev(next);
    return fragment.owner == &item ? &fragment : nullptr;
}

void FileCollection::Dump() const {
    if (Logger::GetLevel() < 3)
        return;
    for (const Fragment& fragment : ByLcn()) {
        LOG(3, L"\"%s\", lcn: %I64d, vcn: %I64d, length: %I64d", fragment.owner->GetFullPath(), fragment.lcn,
            fragment.vcn, fragment.count);
    }
}

std::unique_lock<const FileCollection> FileCollection::LockUnless(const std::function<bool()>& cancelled) const {
    std::unique_lock lock(*this, std::defer_lock);
    while (!cancelled() && !lock.try_lock())
        ::Sleep(kLockRetryMilliseconds);
    return lock;
}

FileCollection::SNode& FileCollection::CNodePool::New() {
    if (free_.empty())
        return Append();
    SNode& node = *free_.back();
    free_.pop_back();
    return node;
}

FileCollection::SNode& FileCollection::CNodePool::Append() {
    if (usedInLastChunk_ == kChunkNodes) {
        chunks_.push_back(std::make_unique<SNode[]>(kChunkNodes));
        usedInLastChunk_ = 0;
    }
    return chunks_.back()[usedInLastChunk_++];
}

void FileCollection::CNodePool::Clear() {
    chunks_.clear();
    free_.clear();
    usedInLastChunk_ = kChunkNodes;
}
