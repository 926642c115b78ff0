#pragma once

#include <string>
#include <string_view>

// One rule that keeps files out of defragmentation.
struct SExcludedType {
    enum class EKind { Folder, File, FileTypes };

    // The stored forms are "PATH|R|folder|masks" (N for R without sub-folders), "FILE|path" and "TYPE|masks". A text
    // that is none of them is refused and leaves the rule as it was.
    static bool Parse(std::wstring_view text, SExcludedType& rule);
    static std::wstring Format(const SExcludedType& rule);

    bool operator==(const SExcludedType&) const = default;

    EKind kind = EKind::FileTypes;
    std::wstring path;    // the drive, folder or file
    std::wstring mask;    // file masks joined by "|", for a folder and for file types
    bool recurse = true;  // whether a folder's rule covers its sub-folders
};
