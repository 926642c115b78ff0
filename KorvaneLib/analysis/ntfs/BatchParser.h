#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "KorvaneLib/analysis/ntfs/format/FileParser.h"
#include "WinKit/Event.h"
#include "WinKit/Thread.h"

// What parsing one record of the MFT gave.
struct SRecordOutcome {
    enum class EKind {
        NotBase,   // not in use, or an extension record
        Named,     // a file, in parsed
        Unnamed,   // a base record without a long name
        Damaged,   // why, in damage
        Failed,    // it threw something else, kept in exception
        LeftOver,  // its file goes on in other records, which only the caller may read; the record is in bytes
    };

    EKind kind = EKind::NotBase;
    Ntfs::SParsedFile parsed;
    std::string damage;
    std::exception_ptr exception;
    std::vector<uint8_t> bytes;
};

// Parses the record with the parser into the outcome, which keeps its memory from one record to the next. The bytes
// are changed in place.
void ParseRecord(Ntfs::CFileParser& parser, Ntfs::RecordNumber number, std::span<uint8_t> bytes,
                 SRecordOutcome& outcome);

// Parses the records of a batch on threads of its own while the caller examines those of the batch before. A record
// whose file goes on in other records is left over, as it was read, for the caller to parse with a parser that reads
// them: those reads then come in the order of the records, as the caller examines them.
class CBatchParser {
public:
    CBatchParser(Ntfs::RecordNumber initializedRecords, int64_t volumeClusters, uint32_t recordSize, unsigned helpers);
    CBatchParser(const CBatchParser&) = delete;
    CBatchParser& operator=(const CBatchParser&) = delete;
    ~CBatchParser();

    // Begins to parse the batch, whose bytes are changed in place and must stay until Finish.
    void Start(Ntfs::RecordNumber first, std::span<uint8_t> records);

    // Helps to parse the batch that Start began, waits for the rest, and gives what each record gave. That stays valid
    // until the Start after the next one.
    std::span<SRecordOutcome> Finish();

private:
    // A source that refuses every read, so that a parser that needs one gives its record up.
    class CNoReads final : public Ntfs::IRecordSource {
    public:
        explicit CNoReads(Ntfs::RecordNumber initializedRecords) : initializedRecords_(initializedRecords) {}
        Ntfs::RecordNumber GetInitializedRecordCount() const override { return initializedRecords_; }
        std::vector<uint8_t> ReadFileRecord(Ntfs::RecordNumber number) override;
        std::vector<uint8_t> ReadAttributeValue(const Ntfs::SAttribute& nonResident) override;

    private:
        Ntfs::RecordNumber initializedRecords_;
    };

    struct SParser {
        CNoReads source;
        Ntfs::CFileParser parser;

        SParser(Ntfs::RecordNumber initializedRecords, int64_t volumeClusters)
            : source(initializedRecords), parser(source, volumeClusters) {}
    };

    struct SHelper {
        SParser parser;
        CEvent start{EReset::Auto};
        CEvent done{EReset::Auto};
        std::unique_ptr<CThread> thread;

        SHelper(Ntfs::RecordNumber initializedRecords, int64_t volumeClusters)
            : parser(initializedRecords, volumeClusters) {}
    };

    void Quit();
    void HelpUntilQuitting(SHelper& helper);
    void ParseChunks(SParser& parser);

    const uint32_t recordSize_;
    SParser own_;
    std::vector<std::unique_ptr<SHelper>> helpers_;
    std::vector<HANDLE> done_;
    std::atomic<bool> quitting_ = false;

    // The batch being parsed, in chunks that the threads take one after another.
    std::vector<SRecordOutcome> outcomes_[2];
    size_t current_ = 0;
    Ntfs::RecordNumber first_ = 0;
    std::span<uint8_t> records_;
    size_t count_ = 0;
    std::atomic<size_t> nextChunk_ = 0;
    bool started_ = false;
};
