#include "KorvaneLib/volume/files/FileCollection.h"

#include <map>
#include <random>
#include <ranges>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "WinKit/Event.h"
#include "WinKit/Thread.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

using Lcns = std::vector<int64_t>;

Lcns LcnsOf(const auto& fragments) {
    Lcns lcns;
    for (const FileCollection::Fragment& fragment : fragments)
        lcns.push_back(fragment.lcn);
    return lcns;
}

struct STwoFiles {
    FileCollection collection;
    const FileCollection::Item& root = collection.AddFile({.name = L"."}, nullptr);
    const FileCollection::Item& folder = collection.AddFile({.name = L"docs", .isDirectory = true}, &root);
    const FileCollection::Item& a =
        collection.AddFile({.name = L"a.txt", .extents = MakeExtents({{500, 10}, {-1, 6}, {100, 4}})}, &folder);
    const FileCollection::Item& b = collection.AddFile({.name = L"b.txt", .extents = MakeExtents({{300, 5}})}, &root);
};

// What the index must hold: each extent of each file once, except where an earlier one already starts at its cluster.
class CIndexModel {
public:
    using Entry = std::tuple<uint32_t, int64_t, int64_t, int64_t>;  // owner, VCN, count, virtual length

    void Enter(uint32_t owner, const ExtentList& extents) {
        std::erase_if(byLcn_, [&](const auto& entry) { return std::get<0>(entry.second) == owner; });
        int64_t vcn = 0;
        for (const SFileFragment& extent : extents) {
            byLcn_.try_emplace(extent.lcn, owner, vcn, extent.LcnCount, extent.Vcn);
            vcn += extent.Vcn;
        }
    }

    bool Matches(const FileCollection& collection) const {
        std::map<int64_t, Entry> byLcn;
        for (const FileCollection::Fragment& f : collection.ByLcn())
            byLcn.try_emplace(f.lcn, f.owner->serial, f.vcn, f.count, f.virtualLength);
        std::vector<std::pair<uint32_t, int64_t>> byOwner, expected;
        for (const FileCollection::Fragment& f : collection.ByOwner())
            byOwner.emplace_back(f.owner->serial, f.vcn);
        for (const auto& [lcn, entry] : byLcn_)
            expected.emplace_back(std::get<0>(entry), std::get<1>(entry));
        std::ranges::sort(expected);
        return byLcn == byLcn_ && byOwner == expected && collection.ByLcn().size() == byLcn_.size();
    }

    // The start of the owner's last fragment at or before the offset, or -1.
    int64_t AtOffset(uint32_t owner, int64_t vcn) const {
        int64_t found = -1, foundVcn = INT64_MIN;
        for (const auto& [lcn, entry] : byLcn_) {
            if (std::get<0>(entry) == owner && std::get<1>(entry) <= vcn && std::get<1>(entry) > foundVcn)
                std::tie(found, foundVcn) = std::pair{lcn, std::get<1>(entry)};
        }
        return found;
    }

    // The start of the fragment that covers the cluster, or -1.
    int64_t Covering(int64_t lcn) const {
        const auto next = byLcn_.upper_bound(lcn);
        if (next == byLcn_.begin())
            return -1;
        const auto& [start, entry] = *std::prev(next);
        return lcn < start + std::get<2>(entry) ? start : -1;
    }

    // The start of the fragment that covers the cluster, else of the first above it, or -1.
    int64_t From(int64_t lcn) const {
        if (const int64_t covering = Covering(lcn); covering >= 0)
            return covering;
        const auto next = byLcn_.upper_bound(lcn);
        return next == byLcn_.end() ? -1 : next->first;
    }

private:
    std::map<int64_t, Entry> byLcn_;
};

// Up the volume, down again and about, as the engine looks at clusters.
bool FindsEveryCluster(const FileCollection& collection, const CIndexModel& model, std::mt19937& random) {
    std::vector<int64_t> lcns;
    for (int64_t lcn = -1; lcn < 110; ++lcn)
        lcns.push_back(lcn);
    for (int64_t lcn = 110; lcn >= -1; --lcn)
        lcns.push_back(lcn);
    for (int i = 0; i < 30; ++i)
        lcns.push_back(random() % 110);
    const auto startOf = [](const FileCollection::Fragment* found) { return found ? found->lcn : -1; };
    return std::ranges::all_of(lcns, [&](int64_t lcn) {
        return startOf(collection.FindFragmentAt(lcn)) == model.Covering(lcn) &&
               startOf(collection.FindFragmentFrom(lcn)) == model.From(lcn);
    });
}

// A few extents in a small stretch of clusters, so that files often claim the same start.
ExtentList RandomExtents(std::mt19937& random) {
    ExtentList extents;
    extents.MarkLoaded();
    for (int extent = std::uniform_int_distribution(0, 12)(random); extent > 0; --extent) {
        if (random() % 4 == 0)
            extents.AddSparse(1 + random() % 3);
        extents.Append(random() % 100, 1 + random() % 4);
    }
    return extents;
}

// The same extents with one of them elsewhere, as a move of one piece leaves a file.
ExtentList OnePieceMoved(const ExtentList& extents, std::mt19937& random) {
    std::vector<SFileFragment> pieces(extents.begin(), extents.end());
    if (!pieces.empty())
        pieces[random() % pieces.size()].lcn = random() % 100;
    return ExtentList(std::move(pieces));
}

}  // namespace

TEST_CASE("touching runs become one extent, and holes count towards their neighbour's virtual length") {
    const struct {
        ExtentList extents;
        std::string description;
        int64_t allocated, length;
    } cases[] = {
        {MakeExtents({{10, 2}, {12, 3}}), "10+5", 5, 5},
        {MakeExtents({{12, 3}, {10, 2}}), "12+3 10+2", 5, 5},
        {MakeExtents({{-1, 4}, {10, 2}, {-1, 8}, {20, 1}, {-1, 1}}), "10+2/14 20+1/2", 3, 16},
        {MakeExtents({{10, 2}, {-1, 8}, {12, 1}}), "10+3/11", 3, 11},
        {MakeExtents({{-1, 4}}), "", 0, 4},
    };
    for (const auto& c : cases) {
        CHECK(Describe(c.extents) == c.description);
        CHECK(c.extents.AllocatedClusters() == c.allocated);
        CHECK(c.extents.VirtualClusters() == c.length);
    }
}

TEST_CASE_FIXTURE(STwoFiles, "paths run from the root, of which there is one") {
    CHECK(root.GetFullPath() == L"\\");
    CHECK(a.GetFullPath() == L"\\docs\\a.txt");
    CHECK_THROWS_AS(collection.AddFile({}, nullptr), std::invalid_argument);
}

TEST_CASE_FIXTURE(STwoFiles, "fragments are found by cluster, by owner and by offset") {
    CHECK(LcnsOf(collection.ByLcn()) == Lcns{100, 300, 500});
    CHECK(LcnsOf(collection.ByOwner()) == Lcns{500, 100, 300});
    CHECK(collection.FragmentsOf(folder).empty());

    CHECK(collection.FindFragmentAt(99) == nullptr);
    CHECK(collection.FindFragmentAt(304)->owner == &b);
    CHECK(collection.FindFragmentAt(305) == nullptr);

    CHECK(collection.FindFragmentByVcn(a, 15)->lcn == 500);
    CHECK(collection.FindFragmentByVcn(a, 16)->lcn == 100);
    CHECK(collection.FindFragmentByVcn(b, -1) == nullptr);
}

TEST_CASE_FIXTURE(STwoFiles, "an update replaces one file's fragments and totals") {
    collection.UpdateFragments(a, MakeExtents({{700, 1}, {300, 2}, {-1, 3}, {50, 4}}));
    // The extent that collides with the other file stays out of the index, but counts.
    CHECK(LcnsOf(collection.ByOwner()) == Lcns{700, 50, 300});
    CHECK(collection.FindFragmentAt(300)->owner == &b);
    CHECK(std::tuple{a.fragmentCount, a.allocatedClusters, a.virtualClusters} == std::tuple{3, 7, 10});

    collection.UpdateFragments(a, {});
    CHECK(LcnsOf(collection.ByLcn()) == Lcns{300});
    CHECK(std::tuple{a.fragmentCount, a.allocatedClusters, a.virtualClusters} == std::tuple{0, 0, 0});
}

TEST_CASE_FIXTURE(STwoFiles, "a piece left in place keeps its fragment, unless an earlier piece starts there too") {
    collection.UpdateFragments(a, MakeExtents({{500, 10}, {-1, 6}, {200, 4}}));
    CHECK(LcnsOf(collection.ByOwner()) == Lcns{500, 200, 300});
    CHECK(collection.FindFragmentAt(203)->vcn == 16);

    collection.UpdateFragments(a, MakeExtents({{200, 2}, {200, 4}}));
    CHECK(LcnsOf(collection.ByOwner()) == Lcns{200, 300});
    CHECK(collection.FindFragmentAt(200)->vcn == 0);
    CHECK(collection.FindFragmentAt(201)->count == 2);
}

TEST_CASE(
    "filled at once, with the fragments after the items, or one by one, and after any updates, the index holds and "
    "finds what adding the extents anew would") {
    enum class EFill { OneByOne, AtOnce, FragmentsLater };
    for (const EFill fill : {EFill::OneByOne, EFill::AtOnce, EFill::FragmentsLater}) {
        CAPTURE(static_cast<int>(fill));
        std::mt19937 random(7);
        FileCollection collection;
        CIndexModel model;
        const FileCollection::Item& root = collection.AddFile({}, nullptr);
        model.Enter(0, {});
        std::vector<const FileCollection::Item*> files;
        std::vector<ExtentList> later, placed;
        if (fill != EFill::OneByOne)
            collection.BeginFilling();
        for (int i = 0; i < 40; ++i) {
            const ExtentList extents = RandomExtents(random);
            if (fill == EFill::FragmentsLater) {
                files.push_back(&collection.AddFileView({.extentsLoaded = true}, &root));
                later.push_back(extents);
            } else {
                files.push_back(&collection.AddFile({.extents = extents}, &root));
            }
            placed.push_back(extents);
            model.Enter(files.back()->serial, extents);
        }
        for (size_t i = 0; i < later.size(); ++i)
            collection.AddLaterFragments(*files[i], true, {later[i].begin(), later[i].end()});
        if (fill != EFill::OneByOne)
            collection.EndFilling();
        CHECK(model.Matches(collection));
        for (size_t i = 0; i < later.size(); ++i) {
            CHECK(std::tuple{files[i]->fragmentCount, files[i]->allocatedClusters, files[i]->virtualClusters} ==
                  std::tuple{later[i].ExtentCount(), later[i].AllocatedClusters(), later[i].VirtualClusters()});
        }

        for (int update = 0; update < 2000; ++update) {
            const size_t chosen = random() % files.size();
            const FileCollection::Item& file = *files[chosen];
            const int kind = static_cast<int>(random() % 10);
            const ExtentList extents = kind == 0  ? ExtentList{}
                                       : kind < 5 ? RandomExtents(random)
                                                  : OnePieceMoved(placed[chosen], random);
            placed[chosen] = extents;
            collection.UpdateFragments(file, extents);
            model.Enter(file.serial, extents);
            CHECK(std::tuple{file.fragmentCount, file.allocatedClusters, file.virtualClusters} ==
                  std::tuple{extents.ExtentCount(), extents.AllocatedClusters(), extents.VirtualClusters()});
            const auto atOffset = [&](int64_t vcn) {
                const FileCollection::Fragment* found = collection.FindFragmentByVcn(file, vcn);
                return (found ? found->lcn : -1) == model.AtOffset(file.serial, vcn);
            };
            if (!model.Matches(collection) || !FindsEveryCluster(collection, model, random) ||
                !std::ranges::all_of(std::views::iota(-1, 80), atOffset)) {
                FAIL_CHECK("the index differs after update " << update);
                break;
            }
        }
    }
}

TEST_CASE_FIXTURE(STwoFiles, "a shared item keeps its path while the collection is cleared and filled again") {
    const auto kept = collection.Share(a);
    collection.Clear();
    CHECK(collection.ByLcn().empty());

    const FileCollection::Item& newRoot = collection.AddFile({}, nullptr);
    for (int i = 0; i < 10000; ++i)
        collection.AddFile({.name = L"file " + std::to_wstring(i)}, &newRoot);
    CHECK(kept->GetFullPath() == L"\\docs\\a.txt");
    CHECK(collection.Items()[1].name == L"file 0");
    CHECK(collection.Items().back().name == L"file 9999");

    // An update for the old item touches nothing of the new collection.
    collection.UpdateFragments(*kept, MakeExtents({{700, 1}, {300, 2}}));
    CHECK(collection.ByLcn().empty());
    CHECK(collection.Items()[1].fragmentCount == 0);

    // The new item in the old one's place keeps its own fragments.
    const FileCollection::Item& inPlace = collection.Items()[kept->serial];
    collection.UpdateFragments(inPlace, MakeExtents({{40, 2}}));
    collection.UpdateFragments(*kept, MakeExtents({{80, 2}}));
    CHECK(LcnsOf(collection.FragmentsOf(inPlace)) == Lcns{40});
    CHECK(collection.FragmentsOf(*kept).empty());
    CHECK(inPlace.fragmentCount == 1);
}

TEST_CASE("the wait for a collection that another thread holds can be cancelled") {
    const FileCollection collection;
    const CEvent held(EReset::Manual), release(EReset::Manual);
    const CThread holder([&] {
        const std::lock_guard lock(collection);
        held.Set();
        release.Wait();
    });
    held.Wait();

    int looks = 0;
    CHECK_FALSE(collection.LockUnless([&] { return ++looks == 3; }));
    release.Set();
    CHECK(collection.LockUnless([] { return false; }).owns_lock());
}
