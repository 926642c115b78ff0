#include "KorvaneLib/defrag/classic/DefragFileList.h"

#include <map>
#include <random>
#include <vector>

#include "tests/support/Test.h"

namespace {

using Item = CDefragFileList::SItem;

// What the list promises, kept in ordered containers that are searched at every change.
class CModel {
public:
    void Add(const Item* item) {
        if (item->lcnCount <= 0)
            return;
        byStart_.emplace(item->lcn, item);
        bySize_.Insert(item->lcnCount, item->lcn, item);
    }

    void Remove(const Item& item) {
        for (auto [entry, end] = byStart_.equal_range(item.lcn); entry != end; ++entry) {
            if (entry->second == &item) {
                byStart_.erase(entry);
                break;
            }
        }
        bySize_.Erase(item.lcnCount, item.lcn, &item);
    }

    const Item* FindFileAt(int64_t lcn) const {
        const auto entry = byStart_.lower_bound(lcn);
        return entry != byStart_.end() && entry->first == lcn ? entry->second : nullptr;
    }

    const Item* FindSuitableFile(int64_t minLcn, int64_t maxSize) {
        const auto found = bySize_.LargestUpTo(maxSize, minLcn + 1, ETie::HighestStart);
        return found ? *found : nullptr;
    }

private:
    std::multimap<int64_t, const Item*> byStart_;
    CSizeIndex<const Item*> bySize_;
};

}  // namespace

TEST_CASE("the file list finds, by start and by size, what lists searched at every change would") {
    // Files that share a start show which of them is found first. Some are added after the pass began to ask.
    for (const int walkedFirst : {400, 100, 0}) {
        std::mt19937 random(static_cast<unsigned>(walkedFirst) + 3);
        const auto below = [&](int limit) { return static_cast<int64_t>(random() % limit); };
        CDefragFileList list;
        CModel model;
        std::vector<const Item*> added;
        const auto anyAdded = [&] { return added[random() % added.size()]; };
        const auto add = [&] {
            const Item* folder = added.empty() || below(2) ? nullptr : anyAdded();
            const Item* item = list.AddNewItem(folder, L"f", below(300), below(9));
            model.Add(item);
            added.push_back(item);
        };
        for (int file = 0; file < walkedFirst; ++file)
            add();

        int64_t minLcn = 0;
        int differences = 0;
        for (int step = 0; step < 3000; ++step) {
            switch (below(6)) {
            case 0:
                add();
                break;
            case 1:
                if (!added.empty()) {
                    const Item& item = *anyAdded();
                    list.RemoveItem(item);  // sometimes twice
                    model.Remove(item);
                }
                break;
            case 2:
            case 3: {
                const int64_t lcn = below(300);
                differences += list.FindFileAt(lcn) != model.FindFileAt(lcn);
                break;
            }
            default:
                minLcn += below(3);
                const int64_t maxSize = below(10);
                differences += list.FindSuitableFile(minLcn, maxSize) != model.FindSuitableFile(minLcn, maxSize);
            }
        }
        CHECK(differences == 0);
    }
}

TEST_CASE("an item's path runs through the folders it was added under") {
    CDefragFileList list;
    list.driveLetter = L'D';
    const Item* folder = list.AddNewItem(nullptr, L"Documents", 0, 0);
    const Item* file = list.AddNewItem(folder, L"a.txt", 40, 2);
    CHECK(list.GetFullPath(*file) == L"D:\\Documents\\a.txt");
    CHECK(list.FindFileAt(40) == file);
    CHECK(list.FindFileAt(0) == nullptr);  // a folder without clusters only lends its name
}
