#pragma once

#include <windows.h>

#include <cstdint>

#include "KorvaneLib/defrag/move/FileLeftInPieces.h"
#include "KorvaneLib/defrag/move/MoveContext.h"
#include "KorvaneLib/defrag/move/OpenFile.h"

namespace CDefragmentation {

// How a file lay before a step that may leave it in more pieces.
struct SFileShape {
    bool known = false;
    int64_t pieces = 0;
    CFileRuns runs;
};

SFileShape ShapeOf(const COpenFile& file);

// Every change to a volume goes through here. It announces the move and makes it, and whatever came of it brings the
// file's location, the free-space map and the volume's own records up to date. A move that fails halfway is mended as
// KeepPieces says.
HRESULT MoveFilePart(SMoveContext& context, COpenFile& file, const SFilePart& part, int64_t targetLcn,
                     SProgress progress);

// A failed move or step may leave the file in more pieces than it had, a chunked move halfway through or a file laid in
// part. The file is then brought back to no more: the rest follows where the data was going, or what moved goes back,
// or the whole file goes into one block. When none of these can be done, the file is named in the log and the run ends
// with the step's result, thrown as CFileLeftInPieces. A stopped run is left as it is. These moves leave the progress
// where it is.
void KeepPieces(SMoveContext& context, COpenFile& file, const SFileShape& before, HRESULT cause, double& progress);

// Reads where the file lies now: whether a step that failed with that result left it in more pieces than it had, and
// the run may still move it.
bool IsLeftInMorePieces(SMoveContext& context, COpenFile& file, const SFileShape& before, HRESULT cause);

// Runs a step on a file that is open and located, and keeps the file's pieces should the step fail or throw: where
// the failure has passed, the step once more finishes what it began, and otherwise KeepPieces mends the file. The
// mending is run through `around`, for a caller that must know of changes to the file.
template <typename Step, typename Around>
HRESULT KeepingPieces(SMoveContext& context, COpenFile& file, double& progress, Step step, Around around) {
    const SFileShape before = ShapeOf(file);
    const auto finishOrMend = [&](HRESULT cause) {
        bool more = false;
        around([&] { more = IsLeftInMorePieces(context, file, before, cause); });
        if (!more)
            return cause;
        HRESULT again = cause;
        try {
            again = step();
        } catch (const CFileLeftInPieces&) {
            throw;
        } catch (const CAtlException&) {
            // Whether the second try made up for the first is told by the file's pieces, just below.
        }
        around([&] { more = IsLeftInMorePieces(context, file, before, cause); });
        if (SUCCEEDED(again) && !more)
            return again;
        around([&] { KeepPieces(context, file, before, cause, progress); });
        return cause;
    };
    HRESULT result = S_OK;
    try {
        result = step();
    } catch (const CFileLeftInPieces&) {
        throw;
    } catch (const CAtlException& failure) {
        finishOrMend(failure.Result());
        throw;
    }
    return FAILED(result) ? finishOrMend(result) : result;
}

}  // namespace CDefragmentation
