#include <algorithm>
#include <functional>
#include <set>

#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/analysis/fat/ExFatBootSector.h"
#include "KorvaneLib/analysis/fat/ExFatEntries.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "WinKit/Error.h"
#include "tests/KorvaneLib/defrag/Methods.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kEntry = 32;
// Where the folders begin; the bitmap, the up-case table and the root take the first free clusters.
constexpr int64_t kRoot = 2, kDocs = 100, kInner = 300, kLoop = 330;
constexpr int64_t kBitmap = 0, kLost = 600;  // a cluster in use that no file holds

// Fragmented files and folders, some without a chain, with room to move them.
const Rig::SLayout kLayout{.clusters = 2000,
                           .files = {{L"docs\\", {{kDocs, 1}}},
                                     {L"other.txt", {{400, 2}, {410, 2}}},
                                     {L"big.bin", {{500, 3}, {510, 3}}},
                                     {L"docs\\a.txt", {{200, 4}}},
                                     {L"docs\\b.txt", {{210, 2}, {220, 2}}},
                                     {L"docs\\inner\\", {{kInner, 1}, {305, 1}}},
                                     {L"docs\\inner\\c.txt", {{310, 2}, {320, 2}}},
                                     {L"docs\\inner\\loop\\", {{kLoop, 1}}}},
                           .fileSystem = Rig::EFileSystem::ExFat};

uint32_t Cluster(int64_t lcn) {
    return static_cast<uint32_t>(lcn + 2);
}

// An exFAT memory drive whose bytes a test damages before it is analysed.
class CDamagedDrive {
public:
    explicit CDamagedDrive(const Rig::SLayout& layout)
        : drive(L'D', layout), geometry(Fat::ParseExFatBootSector(Ntfs::CByteView{drive.ReadRaw(0, 512)})) {}

    int64_t ClusterOffset(int64_t lcn) const { return geometry.dataOffset + lcn * geometry.clusterSize; }
    int64_t LinkOffset(uint32_t cluster) const { return geometry.tableOffset + int64_t{cluster} * 4; }

    // Where the entry set of that name begins in the folder's first cluster.
    int64_t SetOffset(int64_t folderLcn, const std::wstring& name) const {
        const Bytes folder = drive.ReadRaw(ClusterOffset(folderLcn), geometry.clusterSize);
        for (size_t at = 0; at + 3 * kEntry <= folder.size(); at += kEntry) {
            const Bytes rest(folder.begin() + static_cast<ptrdiff_t>(at), folder.end());
            const std::vector<Fat::SEntrySet> sets = Fat::ParseEntrySets(rest);
            if (folder[at] == 0x85 && !sets.empty() && sets.front().name == name)
                return ClusterOffset(folderLcn) + static_cast<int64_t>(at);
        }
        FAIL("no entry set names ", Narrow(name));
        return 0;
    }

    void Write(int64_t offset, size_t width, uint64_t value) const {
        Bytes bytes(width);
        for (size_t i = 0; i < width; ++i)
            bytes[i] = static_cast<uint8_t>(value >> 8 * i);
        drive.Overwrite(offset, bytes);
    }

    // Gives a set the checksum of its damaged entries, so that only the damage itself is wrong.
    void Resign(int64_t setOffset) const {
        const size_t entries = 1 + drive.ReadRaw(setOffset, kEntry)[1];
        Write(setOffset + 2, 2, Fat::EntrySetChecksum(drive.ReadRaw(setOffset, entries * kEntry)));
    }

    // Marks the root's entry of that type deleted.
    void EraseRootEntry(uint8_t type) const {
        const Bytes root = drive.ReadRaw(ClusterOffset(kRoot), geometry.clusterSize);
        const auto entry = std::ranges::find(root, type) - root.begin();
        REQUIRE(entry % kEntry == 0);
        Write(ClusterOffset(kRoot) + entry, 1, type & 0x7F);
    }

    const Rig::CMemoryDrive drive;
    const Fat::SGeometry geometry;
};

struct SDamage {
    const char* name;
    std::function<void(const CDamagedDrive&)> make;
    std::set<std::wstring> damaged;        // paths below the root
    std::set<std::wstring> unlisted = {};  // in folders that are not entered
    Rig::Runs shownFree = {};
    bool refused = false;
};

const SDamage kDamage[] = {
    {"none", [](const CDamagedDrive&) {}, {}},
    {"a broken checksum",
     [](const CDamagedDrive& d) { d.Write(d.SetOffset(kDocs, L"b.txt") + 4, 1, 0x21); },
     {L"docs\\b.txt"}},
    {"a file's stream length past its chain",
     [](const CDamagedDrive& d) {
         const int64_t set = d.SetOffset(kDocs, L"b.txt");
         d.Write(set + kEntry + 24, 8, 6 * 4096);
         d.Write(set + kEntry + 8, 8, 6 * 4096);
         d.Resign(set);
     },
     {L"docs\\b.txt"}},
    {"a folder's stream length past its chain",
     [](const CDamagedDrive& d) {
         const int64_t set = d.SetOffset(kDocs, L"inner");
         d.Write(set + kEntry + 24, 8, 3 * 4096);
         d.Write(set + kEntry + 8, 8, 3 * 4096);
         d.Resign(set);
     },
     {L"docs\\inner"},
     {L"docs\\inner\\c.txt", L"docs\\inner\\loop"}},
    {"a file's chain into another file",
     [](const CDamagedDrive& d) { d.Write(d.LinkOffset(Cluster(221)), 4, Cluster(400)); },
     {L"docs\\b.txt"}},
    {"a folder's chain into another file",
     [](const CDamagedDrive& d) { d.Write(d.LinkOffset(Cluster(305)), 4, Cluster(400)); },
     {L"docs\\inner", L"other.txt"},
     {L"docs\\inner\\c.txt", L"docs\\inner\\loop"}},
    {"a bitmap that shows a file's clusters free", [](const CDamagedDrive&) {}, {L"big.bin"}, {}, {{500, 3}}},
    // A file without a chain leaves its clusters' links undefined, as one that had a chain there before left them.
    {"stale links of a file without a chain into a folder",
     [](const CDamagedDrive& d) {
         for (int64_t lcn = 200; lcn < 203; ++lcn)
             d.Write(d.LinkOffset(Cluster(lcn)), 4, Cluster(lcn + 1));
         d.Write(d.LinkOffset(Cluster(203)), 4, Cluster(kInner));
     },
     {}},
    {"a lost chain into a folder",
     [](const CDamagedDrive& d) {
         d.Write(d.ClusterOffset(kBitmap) + kLost / 8, 1, 1 << kLost % 8);
         d.Write(d.LinkOffset(Cluster(kLost)), 4, Cluster(kInner));
     },
     {L"docs\\inner", L"docs\\inner\\c.txt", L"docs\\inner\\loop"}},
    {"a folder that holds itself",
     [](const CDamagedDrive& d) {
         const int64_t set = d.SetOffset(kInner, L"loop");
         d.Write(set + kEntry + 20, 4, Cluster(kInner));
         d.Resign(set);
     },
     {L"docs\\inner", L"docs\\inner\\c.txt", L"docs\\inner\\loop"}},
    {"a boot region whose checksum doesn't hold",
     [](const CDamagedDrive& d) { d.Write(0x100, 1, 0x55); },
     {},
     {},
     {},
     true},
    {"a root that names no allocation bitmap",
     [](const CDamagedDrive& d) { d.EraseRootEntry(0x81); },
     {},
     {},
     {},
     true},
    {"a root that names no up-case table", [](const CDamagedDrive& d) { d.EraseRootEntry(0x82); }, {}, {}, {}, true},
    {"a bitmap that shows its own clusters free", [](const CDamagedDrive&) {}, {}, {}, {{0, 1}}, true},
    {"a bitmap that shows the up-case table free", [](const CDamagedDrive&) {}, {}, {}, {{1, 1}}, true},
};

std::wstring PathOf(const Rig::SFileLayout& file) {
    return file.path.ends_with(L'\\') ? file.path.substr(0, file.path.size() - 1) : file.path;
}

bool Overlaps(const Rig::SMove& move, const Rig::SRun& run) {
    return move.lcn < run.End() && run.lcn < move.lcn + move.clusters;
}

}  // namespace

TEST_CASE("damage on exFAT leaves what it reaches where it is, or the volume refused, in every method") {
    for (const SDamage& damage : kDamage) {
        for (const auto& [method, methodName] : kMethods) {
            CAPTURE(std::string(damage.name));
            CAPTURE(std::string(methodName));
            Rig::SLayout layout = kLayout;
            layout.shownFree = damage.shownFree;
            const CDamagedDrive d(layout);
            REQUIRE(d.drive.RunsOf(L"\\") == Rig::Runs{{kRoot, 1}});
            damage.make(d);

            const std::shared_ptr<CVolume> volume = VolumeToDefragment(L'D');
            _SExecutionContext context;
            HRESULT analysed = S_OK;
            try {
                CHECK(CAnalysis::AnalyzeVolume(volume, EOperationType::FileList, context, true));
            } catch (const CAtlException& failure) {
                analysed = failure.Result();
            }
            if (damage.refused) {
                CHECK(analysed == HRESULT_FROM_WIN32(ERROR_UNRECOGNIZED_VOLUME));
                break;
            }
            REQUIRE(analysed == S_OK);
            for (const Rig::SFileLayout& file : layout.files) {
                const std::wstring path = PathOf(file);
                CAPTURE(Narrow(path));
                CHECK(volume->IsDamagedFile(L"D:\\" + path) == damage.damaged.contains(path));
            }

            CHECK(RunMethod(method, volume, context, {}));
            for (const Rig::SFileLayout& file : layout.files) {
                CAPTURE(Narrow(file.path));
                if (!damage.damaged.contains(PathOf(file)) && !damage.unlisted.contains(PathOf(file)))
                    continue;
                CHECK(d.drive.RunsOf(file.path) == file.runs);
                for (const Rig::SMove& move : d.drive.Moves()) {
                    for (const Rig::SRun& run : file.runs)
                        CHECK_FALSE(Overlaps(move, run));
                }
            }
            if (damage.damaged.empty() && method != EMethod::FreeSpace)
                CHECK(d.drive.Fragments(L"docs\\inner\\c.txt") == 1);
        }
    }
}
