// Feeds the NTFS parsers. The input is read as a boot sector, and as file records of which the first is a base record.

#include <algorithm>
#include <cstdlib>

#include "KorvaneLib/analysis/ntfs/format/BootSector.h"
#include "KorvaneLib/analysis/ntfs/format/FileParser.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kRecordSize = 1024;
constexpr size_t kOwnNumber = 0x2C;
constexpr int64_t kVolumeClusters = 1 << 20;

Ntfs::RecordNumber NumberOf(const Bytes& record) {
    return Ntfs::CByteView{record}.U32(kOwnNumber);
}

// Every record has a heap block of its own, so that the sanitizer sees a read past its end.
struct SInput : Ntfs::IRecordSource {
    explicit SInput(std::span<const uint8_t> bytes) {
        for (; bytes.size() >= kRecordSize; bytes = bytes.subspan(kRecordSize))
            records.emplace_back(bytes.begin(), bytes.begin() + kRecordSize);
        nonResidentList.assign(bytes.begin(), bytes.end());
    }

    Ntfs::RecordNumber GetInitializedRecordCount() const override { return UINT32_MAX; }
    Bytes ReadAttributeValue(const Ntfs::SAttribute&) override { return nonResidentList; }
    Bytes ReadFileRecord(Ntfs::RecordNumber number) override {
        const auto found = std::ranges::find(records, number, NumberOf);
        return found == records.end() ? Bytes{} : *found;
    }

    std::vector<Bytes> records;
    Bytes nonResidentList;
};

void Expect(bool condition) {
    if (!condition)
        std::abort();
}

void CheckFile(const SFile& file) {
    Expect(file.size >= 0);
    for (const SFileFragment& extent : file.extents)
        Expect(extent.lcn >= 0 && extent.LcnCount > 0 && extent.EndLcn() <= kVolumeClusters &&
               extent.Vcn >= extent.LcnCount);
}

void ParseBootSector(std::span<const uint8_t> bytes) {
    const Ntfs::SGeometry geometry = Ntfs::ParseBootSector(Ntfs::CByteView{bytes});
    Expect(geometry.clusterSize > 0 && geometry.recordSize >= 512 && geometry.mftLcn * geometry.clusterSize >= 0);
}

void ParseFile(std::span<const uint8_t> bytes) {
    SInput input(bytes);
    if (input.records.empty())
        return;
    Bytes base = input.records.front();
    Ntfs::CFileParser parser(input, kVolumeClusters);
    if (const Ntfs::SParsedFile* parsed = parser.Parse(NumberOf(base), Ntfs::CFileRecord{base})) {
        CheckFile(parsed->file);
        std::ranges::for_each(parsed->streams, CheckFile);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const auto parse : {ParseBootSector, ParseFile}) {
        try {
            parse({data, size});
        } catch (const Ntfs::CDamageException&) {
            // Refusing the input is a right answer.
        }
    }
    return 0;
}
