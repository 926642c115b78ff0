#include "KorvaneLib/volume/files/FileCollection.h"

#include <limits>
#include <stdexcept>

#include "KorvaneLib/Public/Common/Log.h"

namespace {
constexpr DWORD kLockRetryMilliseconds = 5;
constexpr int64_t kLowestVcn = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighestVcn = std::numeric_limits<int64_t>::max();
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
    const std::lock_guard lock(lock_);
    std::deque<Item>& items = store_->items;
    if (!parent && !items.empty())
        throw std::invalid_argument("Invalid parent");

    Item& item = items.emplace_back(Item{.name = store_->names.Store(file.name),
                                         .parent = parent,
                                         .size = file.size,
                                         .serial = static_cast<uint32_t>(items.size()),
                                         .isFolder = file.isDirectory});
    AddFragments(item, file.extents);
    return item;
}

void FileCollection::UpdateFragments(const Item& item, const ExtentList& extents) {
    const std::lock_guard lock(lock_);
    // An item kept from before the collection was filled again belongs to a store that is gone from the index.
    if (item.serial >= store_->items.size() || &store_->items[item.serial] != &item) {
        LOG(1, L"File \"%s\" is no longer in the collection.", item.GetFullPath());
        return;
    }
    const Item before = item;
    const OwnerRange old = FragmentsOf(item);
    index_.erase(old.begin(), old.end());
    AddFragments(store_->items[item.serial], extents);
    // The console echoes every level; a line for each moved file belongs only to a detailed log.
    if (Logger::GetLevel() >= 3) {
        LOG(3, L"File \"%s\", before: %I64d, %d, after: %I64d, %d.", item.GetFullPath(), before.allocatedClusters,
            before.fragmentCount, item.allocatedClusters, item.fragmentCount);
    }
}

void FileCollection::AddFragments(Item& item, const ExtentList& extents) {
    item.virtualClusters = item.allocatedClusters = item.fragmentCount = 0;
    if (!extents.IsLoaded()) {
        LOG(1, L"No fragments for file \"%s\".", std::wstring{item.name});
        return;
    }
    for (const SFileFragment& extent : extents) {
        // The hint spares a search for the newest item, which is all that an analysis adds.
        index_.insert(index_.end(), {extent.lcn, item.virtualClusters, extent.LcnCount, extent.Vcn, &item});
        item.virtualClusters += extent.Vcn;
        item.allocatedClusters += extent.LcnCount;
        ++item.fragmentCount;
    }
}

void FileCollection::Clear() {
    const std::lock_guard lock(lock_);
    index_.clear();
    store_ = std::make_shared<SStore>();
}

FileCollection::OwnerRange FileCollection::FragmentsOf(const Item& item) const {
    return {index_.lower_bound(std::pair{item.serial, kLowestVcn}),
            index_.upper_bound(std::pair{item.serial, kHighestVcn})};
}

const FileCollection::Fragment* FileCollection::FindFragmentAt(int64_t lcn) const {
    const auto next = ByLcn().upper_bound(lcn);
    if (next == ByLcn().begin())
        return nullptr;
    const Fragment& fragment = *std::prev(next);
    return lcn < fragment.EndLcn() ? &fragment : nullptr;
}

const FileCollection::Fragment* FileCollection::FindFragmentByVcn(const Item& item, int64_t vcn) const {
    const auto next = index_.upper_bound(std::pair{item.serial, vcn});
    if (next == index_.begin())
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
