#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <span>

#include "KorvaneLib/analysis/ntfs/ReadBuffer.h"
#include "WinKit/Event.h"
#include "WinKit/Thread.h"

class CNtfs;

// Reads the MFT's records in batches on a thread of its own, one batch ahead of the one being examined, so that the
// volume is read while the records are parsed.
class CBatchReader {
public:
    struct SBatch {
        uint64_t first = 0;
        uint32_t count = 0;
        HRESULT result = S_OK;
        std::span<uint8_t> records;
    };

    CBatchReader(CNtfs& mft, uint64_t end, uint32_t batchRecords);
    CBatchReader(const CBatchReader&) = delete;
    CBatchReader& operator=(const CBatchReader&) = delete;
    ~CBatchReader();

    // The batch after the last one, which stays valid until the next call; rethrows what reading it threw. No batch
    // follows one that failed.
    const SBatch& Next();

private:
    struct SSlot {
        CReadBuffer buffer;
        SBatch batch;
        std::exception_ptr exception;
        CEvent filled{EReset::Auto};
        CEvent emptied{EReset::Auto, true};
    };

    void ReadAll();

    CNtfs& mft_;
    const uint64_t end_;
    const uint32_t batchRecords_;
    std::atomic<bool> quitting_ = false;
    SSlot slots_[2];
    uint64_t taken_ = 0;
    CThread thread_{[this] { ReadAll(); }};  // the last member, so that it starts after the others and ends before
};
