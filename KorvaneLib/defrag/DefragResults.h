#pragma once

#include <windows.h>

// The engine's own results, beside E_ABORT for a stop by the user. The first two are successes.
constexpr auto kNothingToDefragment = static_cast<HRESULT>(0x20000001);
constexpr auto kFileLeftAlone = static_cast<HRESULT>(0x20000002);
constexpr auto kNoFreeBlock = static_cast<HRESULT>(0xE0000001);
constexpr auto kStillFragmented = static_cast<HRESULT>(0xE0000002);
constexpr auto kFileOutsideLimits = static_cast<HRESULT>(0xE0000003);
constexpr auto kFileUnmovable = static_cast<HRESULT>(0xE0000005);

constexpr auto kDiskFull = static_cast<HRESULT>(0x80070070);

// Whether a file went where it was sent, in one piece or not.
constexpr bool WasMoved(HRESULT result) {
    return SUCCEEDED(result) || result == kStillFragmented;
}
