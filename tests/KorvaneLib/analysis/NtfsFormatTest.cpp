#include <map>
#include <string>

#include "KorvaneLib/analysis/ntfs/format/BootSector.h"
#include "KorvaneLib/analysis/ntfs/format/FileParser.h"
#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "tests/KorvaneLib/analysis/RecordBuilder.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

using enum Ntfs::EAttribute;
using Record = CRecordBuilder;

constexpr Ntfs::RecordNumber kBase = 30;
constexpr int64_t kVolumeClusters = 0x10000;
constexpr uint8_t kDosName = 2;
const HRESULT kUnreadable = HRESULT_FROM_WIN32(ERROR_CRC);

// A record that isn't in the map can't be read: the drive fails it.
struct SMft : Ntfs::IRecordSource {
    std::map<Ntfs::RecordNumber, Bytes> records;
    Bytes nonResidentList;

    Ntfs::RecordNumber GetInitializedRecordCount() const override { return 100; }
    Bytes ReadFileRecord(Ntfs::RecordNumber number) override {
        const auto found = records.find(number);
        ThrowIf(found == records.end(), kUnreadable);
        return found->second;
    }
    Bytes ReadAttributeValue(const Ntfs::SAttribute&) override { return nonResidentList; }

    // One for all the records of a test, as for all those of a volume, so that nothing of one may stay for the next.
    Ntfs::CFileParser parser{*this, kVolumeClusters};

    // As in "name 100 [10+1]; name:stream 5 []".
    std::string Parse(Bytes base) {
        const Ntfs::SParsedFile* parsed = parser.Parse(kBase, Ntfs::CFileRecord{base});
        if (!parsed)
            return "no name";
        const auto describe = [](const SFile& file) {
            return Narrow(Format(L"%s %I64d [%S]", file.name, file.size, Describe(file.extents)));
        };
        std::string text = describe(parsed->file) + (parsed->askFileSystem ? " ask" : "");
        for (const SFile& stream : parsed->streams)
            text += "; " + describe(stream);
        return text;
    }
};

// One cluster.
Bytes At(uint8_t lcn) {
    return {0x11, 1, lcn, 0};
}

Ntfs::SGeometry ParseBoot(uint16_t sectorSize, uint8_t sectorsPerCluster, uint8_t clustersPerRecord) {
    Bytes sector(512);
    Store(sector, 0x0B, sectorSize);
    sector[0x0D] = sectorsPerCluster;
    sector[0x40] = clustersPerRecord;
    return Ntfs::ParseBootSector(Ntfs::CByteView{sector});
}

}  // namespace

TEST_CASE("the boot sector's sizes are counts or negated exponents, and impossible ones are refused") {
    CHECK(ParseBoot(512, 8, 0xF6).recordSize == 1024);
    CHECK(ParseBoot(512, 8, 2).recordSize == 8192);
    CHECK(ParseBoot(512, 0x80, 0xF6).clusterSize == 64 * 1024);
    CHECK(ParseBoot(512, 0xF4, 0xF6).clusterSize == 2 * 1024 * 1024);

    const std::tuple<uint16_t, uint8_t, uint8_t> impossible[] = {{0, 8, 0xF6},      {512, 0, 0xF6},    {512, 3, 0xF6},
                                                                 {512, 0x81, 0xF6}, {512, 0xE9, 0xF6}, {512, 8, 0},
                                                                 {512, 8, 0xFF},    {512, 8, 0xE1}};
    for (const auto& sizes : impossible)
        CHECK_THROWS_AS(std::apply(ParseBoot, sizes), Ntfs::CDamageException);
}

TEST_CASE_FIXTURE(SMft, "runs are decoded as far as they make sense, and kept when they lie on the volume") {
    const std::pair<Bytes, std::string> cases[] = {
        {{0x21, 0x18, 0x34, 0x56, 0x01, 0x08, 0x00}, "22068+24/32"},
        {{0x11, 2, 100, 0x11, 3, 2, 0x11, 0x80, 0xCE, 0x00}, "100+5 52+128"},
        {{0x11, 1, 0x00, 0x00}, "0+1"},
        {{0x11, 1, 0xFF, 0x11, 1, 11, 0x00}, "10+1"},
        {{0x31, 2, 0xFF, 0xFF, 0x00, 0x11, 1, 0x00, 0x00}, "65535+1"},
        {{0x11, 1, 10, 0x91, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0x00}, "10+1"},
        {{0x11, 1, 10, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}, "10+1"},
        {{0x11, 1, 10, 0x21, 1, 5}, "10+1"},
    };
    for (const auto& [runs, extents] : cases)
        CHECK(Parse(Record().Name(L"f").NonResident(Data, L"", runs, 7)) == "f 7 [" + extents + "]");
}

TEST_CASE_FIXTURE(SMft, "a record gives a file its first long name, its contents and its streams") {
    const std::pair<Bytes, std::string> cases[] = {
        {Record().Name(L"LONG~1", 5, kDosName).Name(L"long").Name(L"link").Resident(Data, L"", Bytes(9)), "long 9 []"},
        {Record().Name(L"LONG~1", 5, kDosName), "no name"},
        {Record().Name(L"bare"), "bare 0 [not loaded]"},
        {Record().Name(std::wstring(255, L'n')), std::string(255, 'n').append(" 0 [not loaded]")},
        {Record().Folder().Name(L"d").Resident(IndexRoot, L"$I30", Bytes(48)), "d 48 []"},
        {Record()
             .Folder()
             .Name(L"d")
             .Resident(IndexRoot, L"$I30", Bytes(48))
             .NonResident(IndexAllocation, L"$I30", At(9), 4096),
         "d 4144 [9+1]"},
        {Record()
             .Name(L"f")
             .Resident(Data, L"", {})
             .NonResident(Data, L"a", At(1), 10)
             .NonResident(Data, L"ab", At(2), 20),
         "f 0 []; f:a 10 [1+1]; f:ab 20 [2+1]"},
        {Record().Name(L"f").Resident(IndexRoot, L"$O", Bytes(8)).NonResident(IndexAllocation, L"$O", At(3), 30),
         "f 0 [not loaded]; f:$O 30 [3+1]"},
    };
    for (const auto& [record, expected] : cases)
        CHECK(Parse(record) == expected);
}

TEST_CASE_FIXTURE(SMft, "a damaged record is refused") {
    constexpr size_t kFirst = Record::kFirstAttribute;
    Bytes torn = Record().Name(L"f");
    torn[1023] ^= 1;
    const Bytes cases[] = {
        torn,
        Record().Name(L"f").Set<uint16_t>(0x06, 0),               // no sequence number
        Record().Name(L"f").Set<uint16_t>(0x06, 4),               // a stride more than the record has
        Record().Name(L"f").Set<uint16_t>(0x14, 1022),            // no room for the first attribute
        Record().Name(L"f").Set<uint32_t>(kFirst + 0x04, 0),      // an attribute that never ends
        Record().Name(L"f").Set<uint32_t>(kFirst + 0x10, 0x100),  // a value longer than its attribute
        Record().Name(L"f").Set<uint8_t>(kFirst + 0x58, 2),       // a name longer than its value
        Record().NonResident(FileName, L"", Bytes(100), 100),
        Record().Name(L"f").NonResident(Data, L"", At(1), -1),
        Record().List({40}).Set<uint16_t>(kFirst + 0x1C, 0).Name(L"f"),  // a list entry that never ends
    };
    for (const Bytes& record : cases)
        CHECK_THROWS_AS(Parse(record), Ntfs::CDamageException);
}

TEST_CASE_FIXTURE(SMft, "the pieces in extension records are each taken once and joined by attribute") {
    records[40] =
        Record().ExtensionOf(kBase).NonResident(Data, L"", At(10), 100).NonResident(Data, L"s", At(60), 99, 1);
    records[41] =
        Record().ExtensionOf(kBase).NonResident(Data, L"", At(20), 99, 1).NonResident(Data, L"s", At(50), 200);
    CHECK(Parse(Record().List({kBase, 40, 41, 41, 40}).Name(L"f")) == "f 100 [10+1 20+1]; f:s 200 [50+1 60+1]");

    records[42] = Record().ExtensionOf(kBase).NonResident(IndexAllocation, L"$I30", At(20), 0, 1);
    CHECK(Parse(Record().Folder().List({kBase, 42}).Name(L"d").NonResident(IndexAllocation, L"$I30", At(10), 8192)) ==
          "d 8192 [10+1 20+1]");
}

TEST_CASE_FIXTURE(SMft, "a listed record that isn't the file's own lends it nothing") {
    const auto piece = [](Record record, uint8_t lcn) { return record.NonResident(Data, L"", At(lcn), 0, lcn); };
    records[40] = piece(Record(), 40);
    records[41] = piece(Record().ExtensionOf(31), 41);
    records[42] = piece(Record().ExtensionOf(kBase).Deleted(), 42);
    records[43] = piece(Record().ExtensionOf(kBase), 43).NonResident(FileName, L"", {}, 0);
    records[44] = piece(Record().ExtensionOf(kBase).List({kBase, 44, 45}), 44);
    records[45] = records[100] = piece(Record().ExtensionOf(kBase), 45);
    CHECK(Parse(Record().List({40, 41, 42, 43, 100, 44}).Name(L"f")) == "f 0 [44+1]");

    // An unreadable record leaves no file that would pass for whole without what it holds.
    try {
        Parse(Record().List({44, 99, 45}).Name(L"f"));
        FAIL("the file was parsed without its record 99");
    } catch (const CAtlException& failure) {
        CHECK(failure.Result() == kUnreadable);
    }
}

TEST_CASE_FIXTURE(SMft, "a name is found in an extension record, also behind a non-resident list") {
    records[40] = Record().ExtensionOf(kBase).Name(L"moved").NonResident(Data, L"", At(10), 100);
    CHECK(Parse(Record().List({40}).Name(L"MOVED~1", 5, kDosName)) == "moved 100 [10+1]");

    nonResidentList = Record::ListOf({kBase, 40});
    CHECK(Parse(Record().NonResident(AttributeList, L"", At(1), 64)) == "moved 0 [not loaded] ask");
}
