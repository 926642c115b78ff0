#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "KorvaneLib/analysis/ntfs/format/FileRecord.h"
#include "KorvaneLib/volume/files/File.h"

namespace Ntfs {

// Where the parser gets what a base record only points to.
class IRecordSource {
public:
    virtual ~IRecordSource() = default;

    virtual RecordNumber GetInitializedRecordCount() const = 0;

    // Both throw when the read fails: a file whose records could not all be read must not pass for whole.
    virtual std::vector<uint8_t> ReadFileRecord(RecordNumber number) = 0;
    virtual std::vector<uint8_t> ReadAttributeValue(const SAttribute& nonResident) = 0;
};

struct SParsedFile {
    SFile file;
    RecordNumber parent = 0;

    // Its named streams and attributes, which lie on the volume as files of their own do.
    std::vector<SFile> streams;

    // The file is spread over so many records that its extents, size and streams are left to the file system to tell.
    bool askFileSystem = false;
};

// Turns a base record and its extension records into a file.
class CFileParser {
public:
    CFileParser(IRecordSource& source, int64_t volumeClusters) : source_(source), volumeClusters_(volumeClusters) {}

    // Null for a file without a long name; else valid until the next call. Throws CDamageException for a bad base
    // record.
    const SParsedFile* Parse(RecordNumber number, CFileRecord base);

private:
    bool ReadFileNameAttribute(SParsedFile& parsed) const;
    void ReadExtensionRecords(RecordNumber base, const SAttribute& list);
    void TakeExtensionRecord(RecordNumber base, std::vector<uint8_t> bytes);
    void ReadFileFragmentsAndSize(SParsedFile& parsed) const;
    void ReadAttributeFragments(EAttribute type, std::wstring_view name, SFile& file) const;
    void AppendRuns(CByteView runList, ExtentList& extents) const;

    IRecordSource& source_;
    int64_t volumeClusters_;

    // Those of the file being parsed; they are members so that a million files share their memory.
    std::vector<SAttribute> attributes_;
    std::vector<std::vector<uint8_t>> extensionRecords_;
    SParsedFile parsed_;
};

}  // namespace Ntfs
