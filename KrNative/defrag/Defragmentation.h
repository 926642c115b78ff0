#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KrNative/defrag/FileFragments.h"
#include "KrNative/defrag/VolumeExecutionContext.h"

// Win32's macro would rename the method.
#undef MoveFile

namespace Native {

constexpr NTSTATUS kStatusNothingToDo = 0x20000001;
constexpr NTSTATUS kStatusNoFreeBlock = 0xE0000001;
constexpr NTSTATUS kStatusStillFragmented = 0xE0000002;

// Moves a file whole into the first free block that holds it. Where that fails, it joins as many of the fragments as
// the largest free block holds, pass after pass.
class CDefragmentation {
public:
    // The record is left describing the file.
    static NTSTATUS DefragmentFile(SVolumeExecutionContext& context, const std::wstring& path,
                                   SFileFragmentsInfo& info);

private:
    // Consecutive fragments, by their places in the file's list.
    struct SPart {
        size_t first = 0;
        size_t end = 0;

        size_t Count() const { return end - first; }
    };

    CDefragmentation(SVolumeExecutionContext& context, const std::wstring& path, SFileFragmentsInfo& info);

    NTSTATUS Run();
    bool NeedsMoving() const;
    // Without a fresh read of the file, how many fragments it has now is not known.
    void ReportMorePieces(size_t fragmentsBefore, bool known) const;
    NTSTATUS ReadFragments();

    NTSTATUS MoveFile(SClusterRange within);
    NTSTATUS MoveToFirstFit(SClusterRange& within);
    std::optional<int64_t> FindFreeBlock(int64_t clusters, const SClusterRange& within);
    NTSTATUS MoveFileTo(int64_t target);
    NTSTATUS SearchFailure(bool found) const;

    NTSTATUS PartialDefragmentFile();
    NTSTATUS JoinFragments();
    SClusterRange FindLargestFreeBlock();
    SPart FindLongestPart(int64_t room) const;
    NTSTATUS MoveFragmentsTo(int64_t target, const SPart& part);

    NTSTATUS MoveAndCheck(int64_t target, int64_t firstVcn, int64_t count);
    NTSTATUS MoveFileRegion(int64_t target, int64_t firstVcn, int64_t count);
    // Leaves the virtual cluster where the clusters still to move begin.
    NTSTATUS MoveChunks(int64_t target, int64_t& vcn, int64_t endVcn);
    NTSTATUS FinishMove(NTSTATUS failure, int64_t target, int64_t firstVcn, int64_t vcn, int64_t endVcn);

    SVolumeExecutionContext& context_;
    const std::wstring& path_;
    const std::string name_;
    SFileFragmentsInfo& info_;
    CFile file_;
    // A move failed part way, and the rest could not follow.
    bool leftInPieces_ = false;
};

}  // namespace Native
