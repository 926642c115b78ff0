#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Marks what tests may call in Rig.dll.
#ifdef RIG_EXPORTS
#define RIG_API __declspec(dllexport)
#else
#define RIG_API
#endif

namespace Rig {

// The LCN of a run that takes no room on the drive.
constexpr int64_t kHole = -1;

struct SRun {
    int64_t lcn = 0;
    int64_t count = 0;

    int64_t End() const { return lcn + count; }
    bool operator==(const SRun&) const = default;
};

// A file's clusters, from its first to its last.
using Runs = std::vector<SRun>;

enum class EMobility {
    Movable,
    Unmovable,  // It opens, but every move is refused.
    Locked,     // It refuses to open, like a paging file.
};

struct SFileLayout {
    // Below the root, as in "docs\a.txt"; missing folders are made. A final backslash makes it a folder.
    std::wstring path;
    // With a hole the file is sparse, and moves in units of 16 clusters.
    Runs runs = {};
    EMobility mobility = EMobility::Movable;
    // In bytes; otherwise the file fills its runs.
    std::optional<int64_t> size = {};
    // Further FILE_ATTRIBUTE_ flags.
    uint32_t attributes = 0;
    // All three times, as a FILETIME; the default lies in 2020.
    int64_t time = 132'223'104'000'000'000;
};

enum class EFileSystem { Ntfs, Fat, ExFat };

// How a drive presents itself, whatever is on it.
struct SDevice {
    static constexpr uint32_t kRemovable = 2, kFixed = 3, kRemote = 4;
    static constexpr int kNoIdentity = -1, kSolidState = 1;

    uint32_t type = kFixed;   // GetDriveTypeW's answer.
    int rotationRate = 7200;  // What the disk identifies itself with.
    bool floppy = false;
    bool substituted = false;  // The letter stands for a path, not for a device.
};

struct SLayout {
    int64_t clusters = 8192;
    // Folders list their entries in this order.
    std::vector<SFileLayout> files = {};
    SRun mftZone = {};
    // Clusters that are in use and belong to no file.
    Runs reserved = {};
    // Clusters of files that the bitmap shows as free, as on a damaged volume. The drive trusts its bitmap as some
    // file systems do: a move into them goes through, and the file that was there is overwritten.
    Runs shownFree = {};
    EFileSystem fileSystem = EFileSystem::Ntfs;
    uint32_t clusterSize = 4096;
    std::wstring label = {};
    SDevice device = {};
};

struct SAging {
    int files = 1000;
    int64_t clusters = 65536;
    int fullPercent = 60;
    int fragmentedPercent = 20;
    uint32_t seed = 1;
};

// A drive after long use: mostly small files and a few large ones, "folderN\fileN.dat", with gaps all over.
RIG_API SLayout AgedLayout(const SAging& aging);

// How many separate stretches of the drive the runs cover. A hole between two touching runs separates nothing.
RIG_API int CountFragments(const Runs& runs);

// As in "100+10 hole+16 200+10".
RIG_API std::string Describe(const Runs& runs);

}  // namespace Rig
