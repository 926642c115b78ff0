#include <memory>
#include <random>
#include <string>
#include <utility>

#include "KorvaneGUI/filelists/view/ListViewState.h"
#include "KorvaneGUI/filelists/view/RecordOrder.h"
#include "WinKit/Format.h"
#include "tests/support/Test.h"

namespace {

auto Record(std::wstring path, int64_t size, int64_t fragments, SRowFlags flags = {}) {
    return std::make_shared<CFragmentedFileInfo>(std::move(path), size, fragments, flags);
}

std::wstring Paths(const FragmentedFiles& records) {
    std::wstring paths;
    for (const auto& record : records)
        paths += record->GetPath() + L' ';
    return paths;
}

}  // namespace

TEST_CASE("rows sort by their column, then by name and folder, whatever the case") {
    const FragmentedFiles records{Record(L"y\\b", 5, 2), Record(L"Z\\C", 5, 3), Record(L"x\\B", 1ll << 40, 2),
                                  Record(L"w\\a", 7, 2), Record(L"zz\\", 9, 4, {.folderEntry = true})};
    const struct {
        SSortState sort;
        std::wstring paths;
    } cases[] = {
        {{EFileColumn::Name, ESortOrder::Ascending}, L"zz\\ w\\a x\\B y\\b Z\\C "},
        {{EFileColumn::Fragments, ESortOrder::Descending}, L"zz\\ Z\\C y\\b x\\B w\\a "},
        {{EFileColumn::Size, ESortOrder::Ascending}, L"zz\\ y\\b Z\\C w\\a x\\B "},
        {{EFileColumn::Size, ESortOrder::Unmarked}, L"x\\B w\\a Z\\C y\\b zz\\ "},
        {{EFileColumn::Folder, ESortOrder::Ascending}, L"w\\a x\\B y\\b Z\\C zz\\ "},
        {{}, Paths(records)},
    };
    for (const auto& c : cases) {
        FragmentedFiles sorted = records;
        SortRecords(sorted, c.sort);
        CHECK(Paths(sorted) == c.paths);
    }
}

TEST_CASE("batches merge into the order that one sort gives, with equal rows in the order of their arrival") {
    // The order may lose its keys midway, as when rows that were sorted elsewhere are shown; names that start alike
    // are told apart only further on; a folder's own entry has no name.
    const SSortState byName{EFileColumn::Name, ESortOrder::Ascending};
    for (const auto& [forgetting, start] : {std::pair{false, L""}, {true, L""}, {false, L"The same long start, "}}) {
        for (const SSortState sort : {kMostFragmentedFirst, SSortState{EFileColumn::Folder}, byName, SSortState{}}) {
            std::minstd_rand random;
            FragmentedFiles all;
            FragmentedFiles merged;
            CRecordOrder order;
            for (const size_t size : {3, 0, 1, 40, 1, 2, 100, 7}) {
                FragmentedFiles batch(size);
                for (auto& record : batch) {
                    const bool folderEntry = random() % 8 == 0;
                    std::wstring name;
                    if (!folderEntry)
                        name = Format(L"%s%u", start, random() % 20);
                    record = Record(Format(L"%u\\%s", random() % 9, name.c_str()), 0, random() % 5,
                                    {.folderEntry = folderEntry});
                }
                all.insert(all.end(), batch.begin(), batch.end());
                order.Merge(merged, batch, sort);
                if (forgetting && size == 40)
                    order.Forget();
            }
            SortRecords(all, sort);
            CHECK((merged == all));
        }
    }
}

TEST_CASE("a batch merges into the rows of the last sort, even of another column") {
    std::minstd_rand random;
    FragmentedFiles rows;
    for (int index = 0; index < 50; ++index)
        rows.push_back(Record(Format(L"%u\\%u", random() % 9, random() % 20), random() % 7, random() % 5));
    FragmentedFiles batch(rows.begin() + 30, rows.end());
    rows.resize(30);
    CRecordOrder order;
    order.Merge(rows, {}, kMostFragmentedFirst);
    const SSortState bySize{EFileColumn::Size, ESortOrder::Descending};
    order.Sort(rows, bySize);
    order.Merge(rows, batch, bySize);

    FragmentedFiles all = rows;
    SortRecords(all, bySize);
    CHECK((rows == all));
}

TEST_CASE("a stored layout is read as far as it makes sense") {
    const struct {
        const wchar_t* stored;
        std::wstring understood;
    } cases[] = {
        {L"2;0;(0;180);(1;28);", L"2;0;(0;180);(1;28);"},
        {L"3;2;(0;200);(4;", L"3;2;(0;200);"},
        {L" -1 ;;2 (4 90)", L"-1;2;(4;90);"},
        {L"4;", L"4;1;"},
        {L"a;b;(3;c)", L"0;0;(3;0);"},
        {L"", L"0;1;"},
    };
    for (const auto& c : cases)
        CHECK(FormatListViewState(ParseListViewState(c.stored)) == c.understood);
}

TEST_CASE("widths too wide for the list are narrowed in proportion, and hostile ones count as none") {
    using Widths = std::map<int, int>;
    const struct {
        Widths widths;
        int room;
        Widths shown;
    } cases[] = {
        {{{0, 200}, {1, 100}}, 300, {{0, 200}, {1, 100}}},
        {{{0, 200}, {1, 100}}, 150, {{0, 100}, {1, 50}}},
        {{{0, 200}, {1, 101}}, 150, {{0, 99}, {1, 50}}},
        {{{0, -50}, {1, 2'000'000'000}, {2, 2'000'000'000}}, 100, {{0, 0}, {1, 50}, {2, 50}}},
        {{{0, 200}}, 0, {{0, 0}}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.room);
        CHECK(NarrowWidthsToFit(c.widths, c.room) == c.shown);
    }
}
