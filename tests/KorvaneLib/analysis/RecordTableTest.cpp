#include "KorvaneLib/analysis/ntfs/RecordTable.h"

#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/support/Test.h"

namespace {

using Numbers = std::vector<CRecordTable::Index>;
constexpr CRecordTable::Index kRoot = CRecordTable::kRoot;

SFile Folder(const wchar_t* name) {
    return {.name = name, .isDirectory = true};
}

std::wstring ListCollection(CRecordTable& table) {
    FileCollection collection;
    table.StartFileCollection(collection);
    collection.EndFilling();
    std::wstring paths;
    for (const FileCollection::Item& item : collection.Items())
        paths += item.GetFullPath() + L' ';
    return paths;
}

}  // namespace

TEST_CASE("files that come before their folder are connected with it, and streams last") {
    CRecordTable table(100);
    table.AddFile(0, {.name = L"$MFT"}, kRoot);
    CHECK_FALSE(table.HasRoot());
    table.AddFile(kRoot, Folder(L"."), kRoot);
    CHECK(table.TakeConnected() == Numbers{0, kRoot});

    table.AddFile(30, {.name = L"a"}, 40);
    table.AddStream({.name = L"a:s"}, 40);
    table.AddFile(31, {.name = L"b"}, 50);
    table.AddFile(40, Folder(L"inner"), 50);
    CHECK(table.TakeConnected().empty());
    table.AddFile(50, Folder(L"outer"), kRoot);
    CHECK(table.TakeConnected() == Numbers{31, 30, 40, 50});

    table.LinkStreams();
    CHECK(table.TakeConnected() == Numbers{100});
    CHECK(table.BuildRecordPath(100) == L"\\outer\\inner\\a:s");
    CHECK(ListCollection(table) ==
          L"\\ \\$MFT \\outer \\outer\\b \\outer\\inner \\outer\\inner\\a \\outer\\inner\\a:s ");
}

TEST_CASE("files without a way to the root are left out, and the root is nobody's child") {
    CRecordTable table(100);
    table.AddFile(kRoot, Folder(L"."), 30);
    table.AddFile(30, Folder(L"good"), kRoot);
    table.AddFile(31, Folder(L"ring1"), 32);
    table.AddFile(32, Folder(L"ring2"), 31);
    table.AddFile(33, Folder(L"own parent"), 33);
    table.AddFile(34, Folder(L"missing parent"), 99);
    table.AddFile(35, Folder(L"parent beyond the table"), (uint64_t{1} << 32) + kRoot);
    CHECK(table.TakeConnected() == Numbers{kRoot, 30});
    CHECK(ListCollection(table) == L"\\ \\good ");
}

TEST_CASE("folders may nest deeper than any stack") {
    constexpr CRecordTable::Index kRecords = 200'000;
    CRecordTable table(kRecords);
    for (CRecordTable::Index number = kRecords - 1; number >= kRoot; --number)
        table.AddFile(number, Folder(L"d"), number - 1);
    FileCollection collection;
    table.StartFileCollection(collection);
    collection.EndFilling();
    CHECK(collection.Items().back().GetFullPath().size() == 2 * (kRecords - 1 - kRoot));
}
