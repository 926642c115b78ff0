#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

// A RETRIEVAL_POINTERS_BUFFER with room for several runs.
struct SRetrievalPointers {
    static constexpr size_t kCapacity = 20;

    struct SRun {
        int64_t nextVcn;
        int64_t lcn;
    };

    DWORD runCount;
    int64_t startingVcn;
    std::array<SRun, kCapacity> runs;

    // The file system's count is not trusted past the room that it was given.
    std::span<const SRun> Delivered() const { return std::span{runs}.first(std::min<size_t>(runCount, kCapacity)); }
};

// Reads a file's runs, holes included, by asking query(vcn, reply) for one reply after another until the file system
// has no more. Take gets (vcn, lcn, count) of each run. A reply whose runs go backwards, or that asks to go on but
// brings nothing new, ends the reading with a failure instead of a wrong answer or a loop without end; so do more
// clusters than the volume has, or more runs than so many clusters and the holes between them make, as a chain that
// goes round gives.
template <typename Query, typename Take>
HRESULT ReadRetrievalPointers(Query query, Take take, int64_t mostClusters = INT64_MAX) {
    int64_t allocated = 0, runs = 0;
    for (int64_t vcn = 0;;) {
        SRetrievalPointers reply{};
        const DWORD error = query(vcn, reply);
        if (error == ERROR_HANDLE_EOF)  // The file is empty or lives in its file record.
            return S_OK;
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA)
            return HRESULT_FROM_WIN32(error);

        const int64_t asked = vcn;
        vcn = reply.startingVcn;
        for (const SRetrievalPointers::SRun& run : reply.Delivered()) {
            const int64_t count = run.nextVcn - vcn;
            if (count < 0 || (run.lcn >= 0 && count > mostClusters - allocated) || ++runs / 2 > mostClusters)
                return HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
            allocated += run.lcn >= 0 ? count : 0;
            take(vcn, run.lcn, count);
            vcn = run.nextVcn;
        }
        if (error == ERROR_SUCCESS || reply.Delivered().empty())
            return HRESULT_FROM_WIN32(error);
        if (vcn <= asked)
            return HRESULT_FROM_WIN32(ERROR_MORE_DATA);
    }
}
