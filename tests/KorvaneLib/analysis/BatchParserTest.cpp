#include "KorvaneLib/analysis/ntfs/BatchParser.h"

#include <string>
#include <vector>

#include "WinKit/Format.h"
#include "tests/KorvaneLib/analysis/RecordBuilder.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

using enum Ntfs::EAttribute;
using Record = CRecordBuilder;

constexpr int64_t kVolumeClusters = 0x10000;
constexpr uint32_t kRecordSize = 1024;
constexpr size_t kBatchRecords = 700;  // a few chunks each
constexpr size_t kBatches = 3;

// The whole MFT, which a parser reads as the analysis's own reads the volume.
struct SMft : Ntfs::IRecordSource {
    std::vector<Bytes> records;

    Ntfs::RecordNumber GetInitializedRecordCount() const override { return records.size(); }
    Bytes ReadFileRecord(Ntfs::RecordNumber number) override { return records.at(number); }
    Bytes ReadAttributeValue(const Ntfs::SAttribute&) override { return Record::ListOf({2}); }
};

// Every kind of record, over and over, with a file that goes on in record 2.
SMft MakeMft() {
    SMft mft;
    for (size_t n = 0; n < kBatches * kBatchRecords; ++n) {
        const auto lcn = static_cast<uint8_t>(n);
        const Bytes run{0x11, 1, lcn, 0};
        Bytes torn = Record().Name(L"torn");
        torn[1023] ^= 1;
        const Bytes kinds[] = {
            Record().Name(L"file" + std::to_wstring(n)).NonResident(Data, L"", run, 10).NonResident(Data, L"s", run, 5),
            Record().Folder().Name(L"folder").Resident(IndexRoot, L"$I30", Bytes(48)),
            Record().Deleted().Name(L"gone"),
            Record().Name(L"NAME~1", 5, 2),
            torn,
            Record().List({n, 2}).Name(L"listed"),
            Record().NonResident(AttributeList, L"", run, 64),
        };
        mft.records.push_back(n == 2 ? Record().ExtensionOf(5).NonResident(Data, L"", run, 20)
                                     : kinds[n * 7919 % std::size(kinds)]);
    }
    return mft;
}

std::string Describe(const SRecordOutcome& outcome) {
    using EKind = SRecordOutcome::EKind;
    switch (outcome.kind) {
    case EKind::Named: {
        std::string text;
        for (const SFile* file = &outcome.parsed.file; file;) {
            text += Narrow(Format(L"%s %I64d [%S]; ", file->name, file->size, ::Describe(file->extents)));
            file =
                file == &outcome.parsed.file && !outcome.parsed.streams.empty() ? &outcome.parsed.streams[0] : nullptr;
        }
        return text + std::to_string(outcome.parsed.parent) + (outcome.parsed.askFileSystem ? " ask" : "");
    }
    case EKind::Damaged:
        return "damaged: " + outcome.damage;
    default:
        return std::to_string(static_cast<int>(outcome.kind));
    }
}

}  // namespace

TEST_CASE(
    "records parsed on several threads give in their order what each gives alone, and those that go on in "
    "other records are left as they were read") {
    SMft mft = MakeMft();
    std::vector<std::string> alone;
    {
        SMft copy = mft;
        Ntfs::CFileParser parser(copy, kVolumeClusters);
        SRecordOutcome outcome;
        for (size_t n = 0; n < copy.records.size(); ++n) {
            ParseRecord(parser, n, copy.records[n], outcome);
            alone.push_back(Describe(outcome));
        }
    }
    CHECK(std::ranges::count(alone, "damaged: the record is torn") > 0);

    for (const unsigned helpers : {0u, 3u}) {
        CAPTURE(helpers);
        Bytes volume;
        for (const Bytes& record : mft.records)
            volume.insert(volume.end(), record.begin(), record.end());
        CBatchParser batchParser(mft.records.size(), kVolumeClusters, kRecordSize, helpers);
        Ntfs::CFileParser reading(mft, kVolumeClusters);
        SRecordOutcome leftOver;
        std::vector<std::string> together;
        size_t leftOvers = 0;
        const auto batch = [&](size_t n) {
            return std::span{volume}.subspan(n * kBatchRecords * kRecordSize, kBatchRecords * kRecordSize);
        };
        batchParser.Start(0, batch(0));
        for (size_t n = 0; n < kBatches; ++n) {
            // As the analysis does, the next batch is parsed while this one is examined.
            const std::span<SRecordOutcome> outcomes = batchParser.Finish();
            if (n + 1 < kBatches)
                batchParser.Start((n + 1) * kBatchRecords, batch(n + 1));
            REQUIRE(outcomes.size() == kBatchRecords);
            for (size_t i = 0; i < outcomes.size(); ++i) {
                if (outcomes[i].kind != SRecordOutcome::EKind::LeftOver) {
                    together.push_back(Describe(outcomes[i]));
                    continue;
                }
                ++leftOvers;
                ParseRecord(reading, n * kBatchRecords + i, outcomes[i].bytes, leftOver);
                together.push_back(Describe(leftOver));
            }
        }
        CHECK(leftOvers > 0);
        CHECK(together == alone);
    }
}
