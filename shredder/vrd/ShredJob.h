#pragma once

#include <string>

#include "shredder/vrd/Entry.h"
#include "shredder/vrd/LiteralPath.h"
#include "shredder/vrd/Pattern.h"
#include "shredder/vrd/Report.h"

// Overwrites and deletes a file, or a folder with all that it holds. What fails stays, with the folders above it, and
// the rest is still done.
class CShredJob {
public:
    CShredJob(SLiteralPath target, int passes);

    // Returns the error lines.
    std::wstring Run();

private:
    uint64_t MeasureTree(const std::wstring& path) const;
    uint64_t MeasureContents(const std::wstring& folder) const;

    bool ShredTree(const std::wstring& path);
    bool ShredContents(const std::wstring& folder);
    void ShredEntry(const SEntry& entry);
    void Overwrite(HANDLE stream, EPattern pattern);
    std::wstring RenameAtRandom(const std::wstring& path);

    const SLiteralPath target_;
    const int passes_;
    CPatternSource patterns_;
    CProgress progress_;
    std::wstring errors_;
};
