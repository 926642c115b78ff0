#include "KorvaneLib/analysis/ntfs/BatchParser.h"

#include <algorithm>

#include "KorvaneLib/analysis/ntfs/format/ByteView.h"

namespace {

// Few enough records that the threads share a batch evenly, many enough that they seldom meet at the counter.
constexpr size_t kChunkRecords = 256;

// Thrown through the parser when it asks for a read, which leaves its record to the caller.
struct SLeftOver {};

}  // namespace

void ParseRecord(Ntfs::CFileParser& parser, Ntfs::RecordNumber number, std::span<uint8_t> bytes,
                 SRecordOutcome& outcome) {
    using EKind = SRecordOutcome::EKind;
    Ntfs::CFileRecord record{bytes};
    outcome.exception = nullptr;
    if (!record.IsInUse() || !record.IsBase()) {
        outcome.kind = EKind::NotBase;
        return;
    }
    try {
        if (const Ntfs::SParsedFile* parsed = parser.Parse(number, record)) {
            outcome.parsed = *parsed;
            outcome.kind = EKind::Named;
        } else {
            outcome.kind = EKind::Unnamed;
        }
    } catch (const SLeftOver&) {
        // A read comes only after the record's own attributes were read, so its update sequence was undone whole.
        record.RedoUpdateSequence();
        outcome.bytes.assign(bytes.begin(), bytes.end());
        outcome.kind = EKind::LeftOver;
    } catch (const Ntfs::CDamageException& damage) {
        outcome.damage = damage.what();
        outcome.kind = EKind::Damaged;
    } catch (...) {
        outcome.exception = std::current_exception();
        outcome.kind = EKind::Failed;
    }
}

std::vector<uint8_t> CBatchParser::CNoReads::ReadFileRecord(Ntfs::RecordNumber) {
    throw SLeftOver{};
}

std::vector<uint8_t> CBatchParser::CNoReads::ReadAttributeValue(const Ntfs::SAttribute&) {
    throw SLeftOver{};
}

CBatchParser::CBatchParser(Ntfs::RecordNumber initializedRecords, int64_t volumeClusters, uint32_t recordSize,
                           unsigned helpers)
    : recordSize_(recordSize), own_(initializedRecords, volumeClusters) {
    try {
        helpers_.reserve(helpers);
        done_.reserve(helpers);
        for (unsigned n = 0; n < helpers; ++n) {
            auto helper = std::make_unique<SHelper>(initializedRecords, volumeClusters);
            try {
                helper->thread = std::make_unique<CThread>([this, &self = *helper] { HelpUntilQuitting(self); });
            } catch (const CAtlException&) {
                break;  // fewer threads do the same work
            }
            // As urgent as the work of the caller, which may have stepped aside for a window.
            ::SetThreadPriority(helper->thread->Get(), ::GetThreadPriority(::GetCurrentThread()));
            done_.push_back(helper->done.Get());
            helpers_.push_back(std::move(helper));
        }
    } catch (...) {
        Quit();
        throw;
    }
}

CBatchParser::~CBatchParser() {
    Quit();
}

// A helper may still be parsing a batch that nobody will take, which ends soon enough.
void CBatchParser::Quit() {
    quitting_ = true;
    for (const auto& helper : helpers_) {
        helper->start.Set();
        helper->thread.reset();
    }
}

void CBatchParser::Start(Ntfs::RecordNumber first, std::span<uint8_t> records) {
    current_ ^= 1;
    std::vector<SRecordOutcome>& outcomes = outcomes_[current_];
    count_ = records.size() / recordSize_;
    if (outcomes.size() < count_)
        outcomes.resize(count_);
    first_ = first;
    records_ = records;
    nextChunk_ = 0;
    started_ = true;
    for (const auto& helper : helpers_)
        helper->start.Set();
}

std::span<SRecordOutcome> CBatchParser::Finish() {
    if (!started_)
        return {};
    started_ = false;
    ParseChunks(own_);
    if (!done_.empty())
        ::WaitForMultipleObjects(static_cast<DWORD>(done_.size()), done_.data(), TRUE, INFINITE);
    return std::span{outcomes_[current_]}.first(count_);
}

void CBatchParser::HelpUntilQuitting(SHelper& helper) {
    for (;;) {
        helper.start.Wait();
        if (quitting_)
            return;
        ParseChunks(helper.parser);
        helper.done.Set();
    }
}

void CBatchParser::ParseChunks(SParser& parser) {
    std::vector<SRecordOutcome>& outcomes = outcomes_[current_];
    for (;;) {
        const size_t begin = nextChunk_.fetch_add(1) * kChunkRecords;
        if (begin >= count_)
            return;
        for (size_t n = begin; n < std::min(begin + kChunkRecords, count_); ++n)
            ParseRecord(parser.parser, first_ + n, records_.subspan(n * recordSize_, recordSize_), outcomes[n]);
    }
}
