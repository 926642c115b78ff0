#include "KrNative/defrag/FileFragments.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <span>

namespace Native {
namespace {

constexpr int64_t kHole = -1;
constexpr ULONG kExtentsPerCall = 20;

// The reply to FSCTL_GET_RETRIEVAL_POINTERS.
template <ULONG Capacity>
struct SExtents {
    struct SExtent {
        int64_t nextVcn;
        int64_t lcn;
    };

    ULONG count;
    alignas(int64_t) int64_t startingVcn;
    SExtent extents[Capacity];

    NTSTATUS Read(const CFile& file, int64_t vcn) {
        return file.Control(FSCTL_GET_RETRIEVAL_POINTERS, Input(vcn), Output(*this));
    }

    std::span<const SExtent> Delivered() const { return {extents, std::min(count, Capacity)}; }
};

bool HasExtents(NTSTATUS status) {
    return NT_SUCCESS(status) || status == kStatusBufferOverflow;
}

void AddHole(SFileFragmentsInfo& info, int64_t length) {
    if (!info.fragments.empty())
        info.fragments.back().span += length;
    info.totalClusters += length;
}

void AddClusters(SFileFragmentsInfo& info, int64_t start, int64_t length) {
    if (info.fragments.empty() || info.fragments.back().End() != start)
        info.fragments.push_back({.start = start, .span = info.fragments.empty() ? info.totalClusters : 0});
    info.fragments.back().clusters += length;
    info.fragments.back().span += length;
    info.totalClusters += length;
}

}  // namespace

NTSTATUS GetFileFragments(const CVolume& volume, const CFile& file, SFileFragmentsInfo& info) {
    info = {};
    const int64_t volumeClusters = volume.TotalClusters();
    // No file holds more clusters than its volume, nor more extents than one for each cluster and a hole after it, so
    // a map that claims more is damaged, and reading on could take for ever.
    int64_t clustersLeft = volumeClusters;
    int64_t extentsLeft = 2 * volumeClusters + 1;
    for (int64_t vcn = 0;;) {
        const int64_t asked = vcn;
        SExtents<kExtentsPerCall> reply{};
        const NTSTATUS status = reply.Read(file, asked);
        if (!HasExtents(status))
            return status == kStatusEndOfFile ? kStatusSuccess : status;
        if (reply.startingVcn < 0 || (reply.Delivered().empty() && !NT_SUCCESS(status)))
            return kStatusFileCorrupt;

        vcn = reply.startingVcn;
        for (const auto& extent : reply.Delivered()) {
            const int64_t length = extent.nextVcn - std::exchange(vcn, extent.nextVcn);
            if (length < 0)
                return status;
            if (--extentsLeft < 0)
                return kStatusFileCorrupt;
            if (extent.lcn == kHole) {
                AddHole(info, length);
            } else if (extent.lcn >= 0 && length <= volumeClusters && extent.lcn <= volumeClusters - length) {
                if ((clustersLeft -= length) < 0)
                    return kStatusFileCorrupt;
                AddClusters(info, extent.lcn, length);
            }
        }
        if (status != kStatusBufferOverflow || vcn <= asked)
            return status;
    }
}

NTSTATUS GetEndOfData(const CFile& file, int64_t firstVcn, int64_t endVcn, int64_t& cluster) {
    for (int64_t vcn = endVcn - 1; vcn >= firstVcn;) {
        SExtents<1> reply{};
        if (const NTSTATUS status = reply.Read(file, vcn); !HasExtents(status))
            return status;
        if (const auto& extent = reply.extents[0]; reply.count > 0 && extent.lcn != kHole) {
            cluster = extent.lcn + (extent.nextVcn - reply.startingVcn);
            break;
        }
        vcn = std::min(vcn, reply.startingVcn) - 1;
    }
    return kStatusSuccess;
}

}  // namespace Native
