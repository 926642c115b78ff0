#pragma once

#include <atomic>
#include <boost/intrusive/set.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KorvaneLib/volume/files/File.h"
#include "KorvaneLib/volume/files/NamePool.h"
#include "WinKit/CriticalSection.h"

// The analysed files of one volume: a tree of items, and an index of all their extents.
//
// Only the holder of the volume's operation lock changes a collection, so that thread reads it freely. Every other
// thread locks the collection (std::lock_guard, or LockUnless) while it reads. The changing calls lock it themselves.
class FileCollection {
public:
    // A file, folder or stream. It stays at its address until Clear; Share keeps it beyond that.
    struct Item {
        std::wstring_view name;
        const Item* parent = nullptr;
        int64_t size = 0;
        int64_t virtualClusters = 0;
        int64_t allocatedClusters = 0;
        int32_t fragmentCount = 0;
        uint32_t serial = 0;  // its position in Items(), fit to index a table of marks
        bool isFolder = false;

        // The path without the drive: "\folder\file", and "\" for the root.
        std::wstring GetFullPath() const;
    };

    struct Fragment {
        int64_t lcn = 0;
        int64_t vcn = 0;  // the offset in the file
        int64_t count = 0;
        int64_t virtualLength = 0;
        const Item* owner = nullptr;

        int64_t EndLcn() const { return lcn + count; }
        int64_t EndVcn() const { return vcn + virtualLength; }
        bool Contains(int64_t cluster) const { return cluster >= lcn && cluster < EndLcn(); }
    };

private:
    // A fragment with its places in both orderings, so that the index allocates nothing of its own.
    struct SNode : Fragment {
        using Hook = boost::intrusive::set_member_hook<boost::intrusive::optimize_size<true>,
                                                       boost::intrusive::link_mode<boost::intrusive::normal_link>>;
        Hook byLcn, byOwner;
        uint32_t serial = 0;  // the owner's, so that a search by owner reads no item
    };
    struct SLcnOf {
        using type = int64_t;
        type operator()(const SNode& node) const { return node.lcn; }
    };
    struct SOwnerKeyOf {
        using type = std::pair<uint32_t, int64_t>;
        type operator()(const SNode& node) const { return {node.serial, node.vcn}; }
    };

public:
    using LcnIndex = boost::intrusive::set<SNode, boost::intrusive::member_hook<SNode, SNode::Hook, &SNode::byLcn>,
                                           boost::intrusive::key_of_value<SLcnOf>>;
    using OwnerIndex =
        boost::intrusive::multiset<SNode, boost::intrusive::member_hook<SNode, SNode::Hook, &SNode::byOwner>,
                                   boost::intrusive::key_of_value<SOwnerKeyOf>>;
    using OwnerRange = std::ranges::subrange<OwnerIndex::const_iterator>;

    // A file as AddFile reads it, from wherever its caller keeps it.
    struct SFileView {
        std::wstring_view name;
        bool isDirectory = false;
        int64_t size = 0;
        bool extentsLoaded = false;
        std::span<const SFileFragment> extents;
        bool nameIsAdopted = false;  // it lies in a pool that AdoptNames took, so the item needs no copy
    };

    // The item without a parent is the root; a second one throws std::invalid_argument.
    const Item& AddFileView(const SFileView& file, const Item* parent);
    const Item& AddFile(const SFile& file, const Item* parent);

    // While filling, gives an item that was added without extents the ones it has, as if it had come with them, so that
    // its caller can let go of the rest of what it knows about the files first. The items must take their fragments in
    // the order in which they were added.
    void AddLaterFragments(const Item& item, bool extentsLoaded, std::span<const SFileFragment> extents);

    // Replaces the item's extents. References to its old fragments end here; all others stay valid. An item from before
    // the last Clear is left alone.
    void UpdateFragments(const Item& item, const ExtentList& extents);

    void Clear();

    // Keeps the names of files that are still to be added for as long as their items live.
    void AdoptNames(CNamePool names);

    // Between the two, AddFile only gathers the fragments, and EndFilling puts them all into the index at once, which
    // is far quicker than one by one. Until then neither ordering holds them, so nobody may read them.
    void BeginFilling();
    void EndFilling();

    const std::deque<Item>& Items() const { return store_->items; }
    std::shared_ptr<const Item> Share(const Item& item) const { return {store_, &item}; }

    // Ordered by start cluster, like a std::set searched by LCN. Of two extents with one start it holds the first.
    const LcnIndex& ByLcn() const { return byLcn_; }

    // The same fragments, ordered by their owners' serial numbers and within one owner by VCN.
    const OwnerIndex& ByOwner() const { return byOwner_; }

    OwnerRange FragmentsOf(const Item& item) const;

    // The fragment that covers the cluster, or null.
    const Fragment* FindFragmentAt(int64_t lcn) const;

    // The fragment that covers the cluster, else the first that starts above it, else null.
    const Fragment* FindFragmentFrom(int64_t lcn) const;

    // The item's last fragment that starts at or before the VCN, or null.
    const Fragment* FindFragmentByVcn(const Item& item, int64_t vcn) const;

    // Logs every fragment at level 3.
    void Dump() const;

    void lock() const { lock_.lock(); }
    bool try_lock() const { return lock_.try_lock(); }
    void unlock() const { lock_.unlock(); }

    // Waits for the lock until the wait is cancelled; the result then owns nothing and tests false.
    std::unique_lock<const FileCollection> LockUnless(const std::function<bool()>& cancelled) const;

private:
    struct SStore {
        std::deque<Item> items;
        CNamePool names;
        std::vector<CNamePool> adopted;
    };

    // Takes the place of the heap for the index's nodes: a node that leaves the index is kept for the next one.
    class CNodePool {
    public:
        SNode& New();
        SNode& Append();
        void Free(SNode& node) { free_.push_back(&node); }
        void Clear();

        // The nodes that Append has handed out, in order.
        size_t Appended() const { return chunks_.size() * kChunkNodes - (kChunkNodes - usedInLastChunk_); }
        SNode& operator[](size_t n) { return chunks_[n / kChunkNodes][n % kChunkNodes]; }

    private:
        static constexpr size_t kChunkNodes = 4096;
        std::vector<std::unique_ptr<SNode[]>> chunks_;
        size_t usedInLastChunk_ = kChunkNodes;
        std::vector<SNode*> free_;
    };

    void AddFragments(Item& item, bool loaded, std::span<const SFileFragment> extents);
    void ReplaceFragments(Item& item, const ExtentList& extents);
    void MarkKeptNodes(const std::vector<SNode*>& old, std::span<const SFileFragment> extents);
    void UnlinkByLcn(SNode& node);
    LcnIndex::const_iterator HintFor(int64_t lcn) const;
    void LinkGathered();
    bool IsCurrent(const Item& item) const;
    const SNode* FindFloor(int64_t lcn) const;
    const SNode* FindFloorNearby(int64_t lcn) const;
    std::optional<const SNode*> FloorNear(const SNode* finger, int64_t lcn) const;

    mutable CCriticalSection lock_;
    std::shared_ptr<SStore> store_ = std::make_shared<SStore>();
    CNodePool nodes_;
    LcnIndex byLcn_;
    OwnerIndex byOwner_;
    bool filling_ = false;
    size_t firstGathered_ = 0;  // while filling, the first node that the pool appended for it
    // Kept between updates, which are many.
    enum class ENodeFate : uint8_t { Free, Kept, Reused };
    std::vector<SNode*> replaced_;
    std::vector<ENodeFate> fates_;
    std::vector<SNode*> added_;
    std::vector<int64_t> starts_;
    std::deque<SNode*> firstFragments_;  // by the items' serial numbers, so that no search finds them

    // Where the last search by cluster ended. The engine mostly looks at one cluster after another, and a step from
    // here is cheaper than a search through a tree that outgrows the processor's cache. Readers may share it, as no
    // node leaves the index while anyone reads.
    mutable std::atomic<const SNode*> finger_ = nullptr;
    // The last fragment that an update entered. Moves mostly go one after another into one stretch, which the engine
    // looks at next. Only the changing thread writes it, under the lock.
    const SNode* lastEntered_ = nullptr;
};
