#pragma once

#include "tests/rig/system/Handles.h"
#include "tests/rig/system/Place.h"

namespace Rig {

// The native calls are made at boot time, before the paging and hibernation files are in use.
enum class ECaller { Win32, Native };

// An open file, stream, folder or volume of a simulated drive. Files are only ever read and moved.
class COpenFile : public CObject {
public:
    COpenFile(const SPlace& place, ACCESS_MASK access, ECaller caller);

    bool IsVolume() const { return !entry_; }
    // With the size of the stream that was opened.
    const SEntry& Entry() const;
    SStreamId Stream() const { return {Entry().node, stream_}; }
    std::vector<SStream> Streams() const;

    // Reads at the position and advances it. Returns how many bytes there were.
    size_t Read(std::span<uint8_t> bytes);
    int64_t Seek(int64_t distance, DWORD origin);
    void Flush() const;

private:
    void SelectStream(const std::wstring& name);
    size_t ReadVolume(std::span<uint8_t> bytes) const;
    size_t ReadStream(std::span<uint8_t> bytes) const;

    const ACCESS_MASK access_;
    std::optional<SEntry> entry_;
    std::wstring stream_;
    std::atomic<int64_t> position_ = 0;
};

// Refuses a file that Windows keeps to itself.
void RequireUnlocked(const SPlace& place, const SEntry& entry, ECaller caller);

}  // namespace Rig
