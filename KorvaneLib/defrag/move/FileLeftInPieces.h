#pragma once

#include <string>
#include <utility>

#include "WinKit/Error.h"

// A run ends with this when a failed call left a file in more pieces than it had and nothing could bring it back. The
// result is that of the call, and the user is told which file it is.
class CFileLeftInPieces : public CAtlException {
public:
    CFileLeftInPieces(HRESULT result, std::wstring path) : CAtlException(result), path_(std::move(path)) {}

    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};
