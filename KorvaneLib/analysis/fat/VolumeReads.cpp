#include "KorvaneLib/analysis/fat/VolumeReads.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Error.h"

namespace Fat {
namespace {

constexpr size_t kMostBytesPerRead = 1024 * 1024;
constexpr int kReadTries = 3;

HRESULT ReadOnce(HANDLE volume, int64_t offset, std::span<uint8_t> bytes) {
    const auto count = static_cast<DWORD>(bytes.size());
    DWORD read = 0;
    const bool succeeded = ::SetFilePointerEx(volume, {.QuadPart = offset}, nullptr, FILE_BEGIN) &&
                           ::ReadFile(volume, bytes.data(), count, &read, nullptr);
    if (succeeded && read == count)
        return S_OK;
    const HRESULT result = succeeded ? HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) : LastErrorResult();
    LOG(1, L"Reading %d bytes at %I64d of the volume failed with error code 0x%08x.", count, offset, result);
    return result;
}

void ReadWithTries(HANDLE volume, int64_t offset, std::span<uint8_t> bytes) {
    HRESULT result = ReadOnce(volume, offset, bytes);
    for (int tries = 2; FAILED(result) && tries <= kReadTries; ++tries) {
        const HRESULT failure = result;
        result = ReadOnce(volume, offset, bytes);
        if (SUCCEEDED(result)) {
            LOG(1, L"Reading %d bytes at %I64d failed with error code 0x%08x, and succeeded on try %d.",
                static_cast<int>(bytes.size()), offset, failure, tries);
        }
    }
    ThrowIfFailed(result);
}

}  // namespace

void ReadVolumeBytes(HANDLE volume, int64_t offset, std::span<uint8_t> bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const size_t count = std::min(bytes.size() - done, kMostBytesPerRead);
        ReadWithTries(volume, offset + static_cast<int64_t>(done), bytes.subspan(done, count));
        done += count;
    }
}

}  // namespace Fat
