#pragma once

#include <functional>
#include <span>

#include "tests/rig/drives/Faults.h"
#include "tests/rig/drives/Layout.h"

namespace Rig {

constexpr uint32_t kFolderAttribute = 0x10;
constexpr uint32_t kArchiveAttribute = 0x20;
constexpr uint32_t kSparseAttribute = 0x200;

struct SDriveInfo {
    std::wstring fileSystem;
    std::wstring label = {};
    uint32_t sectorSize = 512;
    uint32_t clusterSize = 4096;
    int64_t clusters = 0;
    int64_t freeClusters = 0;
    int64_t partitionBytes = 0;
    uint32_t recordSize = 0;
    int64_t mftLcn = 0;
    SRun mftZone = {};

    // exFAT behaves as FAT wherever the two don't differ.
    bool IsFat() const { return fileSystem.starts_with(L"FAT") || IsExFat(); }
    bool IsExFat() const { return fileSystem == L"exFAT"; }
};

// The drive's own number for a file or folder, which no move changes.
using Node = uint64_t;

struct SEntry {
    Node node = 0;
    std::wstring name = {};
    uint32_t attributes = 0;
    int64_t size = 0;
    int64_t created = 0;
    int64_t accessed = 0;
    int64_t written = 0;
    bool locked = false;

    bool IsFolder() const { return attributes & kFolderAttribute; }
};

// Without a name it is a file's ordinary data, or a folder's index.
struct SStreamId {
    Node node = 0;
    std::wstring name = {};
};

struct SStream {
    std::wstring name;
    int64_t size = 0;
};

// What the Win32 and native calls are served from. Failures are thrown as SRefusal, and callers take turns.
// Text is UTF-16 on the host too, a code unit to each wchar_t.
class IDrive {
public:
    virtual ~IDrive() = default;

    // Counts the call, or fails it when a test asked for that. False when it has to wait and ask again.
    virtual bool Admit(ECall call) = 0;
    // Admits the call and, once it is admitted, does what it guards. False when it has to wait and ask again.
    virtual bool AdmitThen(ECall call, const std::function<void(IDrive&)>& guarded) {
        if (!Admit(call))
            return false;
        guarded(*this);
        return true;
    }

    virtual SDriveInfo Info() = 0;
    virtual void ReadBitmap(int64_t firstByte, std::span<uint8_t> bits) = 0;
    // Returns how many bytes there were.
    virtual size_t ReadVolume(int64_t offset, std::span<uint8_t> bytes) = 0;

    // The path has no leading backslash, and the empty one is the root.
    virtual SEntry Find(const std::wstring& path) = 0;
    virtual std::vector<SEntry> List(Node folder) = 0;
    virtual std::vector<SStream> Streams(Node node) = 0;
    virtual Runs RunsOf(const SStreamId& stream) = 0;
    // The caller stays within the stream's size.
    virtual void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) = 0;
    virtual void Move(const SStreamId& stream, int64_t vcn, int64_t lcn, int64_t count) = 0;
};

}  // namespace Rig
