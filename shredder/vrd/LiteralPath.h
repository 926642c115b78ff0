#pragma once

#include <optional>
#include <string>

// A full path in the \\?\ form, in which Windows takes every name as it stands and at any length. The ordinary form
// drops trailing dots and blanks, and so may reach another file.
struct SLiteralPath {
    std::wstring text;  // Without a closing backslash.
    bool isRoot = false;

    // Nothing for what names no file or folder beyond doubt: a device, a stream, a pattern, or a drive's current
    // folder.
    static std::optional<SLiteralPath> Resolve(std::wstring path, const std::wstring& currentFolder);
};

// The ordinary form, for messages.
std::wstring DisplayPath(const std::wstring& literalPath);
