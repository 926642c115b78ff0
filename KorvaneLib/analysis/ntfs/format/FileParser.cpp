#include "KorvaneLib/analysis/ntfs/format/FileParser.h"

#include <algorithm>
#include <utility>

#include "KorvaneLib/analysis/ntfs/format/RunList.h"

namespace Ntfs {
namespace {

namespace FileName {
constexpr size_t kParent = 0x00, kLength = 0x40, kNamespace = 0x41, kText = 0x42;
}
namespace ListEntry {
constexpr size_t kLength = 0x04, kReference = 0x10;
}

constexpr uint8_t kDosNamespace = 2;
constexpr std::wstring_view kFolderIndex = L"$I30";

// The other records that an attribute list names, each once and in the list's order.
std::vector<RecordNumber> ListExtensionRecords(CByteView list, RecordNumber base) {
    std::vector<RecordNumber> records;
    while (!list.IsEmpty()) {
        const CByteView entry = list.Slice(0, list.U16(ListEntry::kLength));
        const RecordNumber record = RecordOfReference(entry.U64(ListEntry::kReference));
        if (record != base && std::ranges::find(records, record) == records.end())
            records.push_back(record);
        list = list.From(entry.Size());
    }
    return records;
}

bool BeginsStream(const SAttribute& attribute) {
    if (attribute.name.empty() || attribute.firstVcn != 0)
        return false;
    return attribute.type == EAttribute::Data ||
           (!attribute.isResident && attribute.name.find(L"I30") == std::wstring::npos);
}

}  // namespace

const SParsedFile* CFileParser::Parse(RecordNumber number, CFileRecord base) {
    attributes_.clear();
    extensionRecords_.clear();
    SParsedFile& parsed = parsed_;
    parsed.file.name.clear();
    parsed.file.sizeUnknown = false;
    parsed.file.size = 0;
    parsed.file.extents.Clear();
    parsed.parent = 0;
    parsed.streams.clear();
    parsed.askFileSystem = false;
    base.ReadAttributes(attributes_);

    parsed.file.isDirectory = base.IsDirectory();
    bool named = ReadFileNameAttribute(parsed);
    if (const SAttribute* list = FindAttribute(attributes_, EAttribute::AttributeList)) {
        parsed.askFileSystem = !list->isResident;
        if (!parsed.askFileSystem || !named)
            ReadExtensionRecords(number, *list);
        named = named || ReadFileNameAttribute(parsed);
    }
    if (!named)
        return nullptr;
    if (!parsed.askFileSystem)
        ReadFileFragmentsAndSize(parsed);
    return &parsed;
}

// A file with several hard links is known by its first.
bool CFileParser::ReadFileNameAttribute(SParsedFile& parsed) const {
    for (const SAttribute& attribute : attributes_) {
        const CByteView& value = attribute.content;
        if (attribute.type != EAttribute::FileName || value.U8(FileName::kNamespace) == kDosNamespace)
            continue;
        parsed.parent = RecordOfReference(value.U64(FileName::kParent));
        value.AssignText(FileName::kText, value.U8(FileName::kLength), parsed.file.name);
        return true;
    }
    return false;
}

void CFileParser::ReadExtensionRecords(RecordNumber base, const SAttribute& list) {
    const std::vector<uint8_t> value = list.isResident ? std::vector<uint8_t>{} : source_.ReadAttributeValue(list);
    for (const RecordNumber number : ListExtensionRecords(list.isResident ? list.content : CByteView{value}, base)) {
        if (number >= source_.GetInitializedRecordCount())
            continue;
        TakeExtensionRecord(base, source_.ReadFileRecord(number));
    }
    std::ranges::stable_sort(attributes_, {}, &SAttribute::firstVcn);
}

void CFileParser::TakeExtensionRecord(RecordNumber base, std::vector<uint8_t> bytes) {
    CFileRecord record{extensionRecords_.emplace_back(std::move(bytes))};
    // The volume is live: the record may have gone to another file since the base record was read.
    if (!record.IsInUse() || !record.IsExtensionOf(base))
        return;
    try {
        record.ReadAttributes(attributes_);
    } catch (const CDamageException&) {
        // The file keeps what its other records say.
    }
}

void CFileParser::ReadFileFragmentsAndSize(SParsedFile& parsed) const {
    SFile& file = parsed.file;
    ReadAttributeFragments(EAttribute::Data, {}, file);
    if (!file.extents.IsLoaded() && file.isDirectory) {
        ReadAttributeFragments(EAttribute::IndexAllocation, kFolderIndex, file);
        ReadAttributeFragments(EAttribute::IndexRoot, kFolderIndex, file);
    }
    for (const SAttribute& attribute : attributes_) {
        if (!BeginsStream(attribute))
            continue;
        SFile& stream = parsed.streams.emplace_back();
        stream.name = file.name + L':' + attribute.name;
        ReadAttributeFragments(attribute.type, attribute.name, stream);
    }
}

// Adds all pieces of one attribute to the file.
void CFileParser::ReadAttributeFragments(EAttribute type, std::wstring_view name, SFile& file) const {
    int64_t size = 0;
    for (const SAttribute& piece : attributes_) {
        if (piece.type != type || piece.name != name)
            continue;
        file.extents.MarkLoaded();
        if (piece.firstVcn == 0)
            size = piece.size;
        if (!piece.isResident)
            AppendRuns(piece.content, file.extents);
    }
    file.size += size;
}

void CFileParser::AppendRuns(CByteView runList, ExtentList& extents) const {
    CRunList runs(runList);
    while (const auto run = runs.Next()) {
        if (!run->lcn)
            extents.AddSparse(run->length);
        else if (*run->lcn >= 0 && *run->lcn <= volumeClusters_ - run->length)
            extents.Append(*run->lcn, run->length);
    }
}

}  // namespace Ntfs
