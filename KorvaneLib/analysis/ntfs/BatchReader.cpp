#include "KorvaneLib/analysis/ntfs/BatchReader.h"

#include <algorithm>

#include "KorvaneLib/analysis/ntfs/Ntfs.h"

CBatchReader::CBatchReader(CNtfs& mft, uint64_t end, uint32_t batchRecords)
    : mft_(mft), end_(end), batchRecords_(batchRecords) {}

CBatchReader::~CBatchReader() {
    quitting_ = true;
    for (SSlot& slot : slots_)
        slot.emptied.Set();
}

const CBatchReader::SBatch& CBatchReader::Next() {
    if (taken_ > 0)
        slots_[(taken_ - 1) % 2].emptied.Set();
    SSlot& slot = slots_[taken_++ % 2];
    slot.filled.Wait();
    if (slot.exception)
        std::rethrow_exception(slot.exception);
    return slot.batch;
}

void CBatchReader::ReadAll() {
    size_t next = 0;
    for (uint64_t first = 0; first < end_; first += batchRecords_, next ^= 1) {
        SSlot& slot = slots_[next];
        slot.emptied.Wait();
        if (quitting_)
            return;
        slot.batch = {.first = first, .count = static_cast<uint32_t>(std::min<uint64_t>(batchRecords_, end_ - first))};
        try {
            slot.batch.result = mft_.ReadFileRecords(first, slot.batch.count, slot.buffer, slot.batch.records);
        } catch (...) {
            slot.exception = std::current_exception();
        }
        const bool failed = slot.exception || FAILED(slot.batch.result);
        slot.filled.Set();
        if (failed)
            return;
    }
}
