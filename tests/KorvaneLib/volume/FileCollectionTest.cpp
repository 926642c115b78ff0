#include "KorvaneLib/volume/files/FileCollection.h"

#include <stdexcept>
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
