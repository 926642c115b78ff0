#include "KorvaneGUI/drivemap/model/BlockOverlays.h"

#include <string>
#include <utility>
#include <vector>

#include "KorvaneGUI/drivemap/model/CollectionWalks.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Text.h"

CBlockOverlays::CBlockOverlays(const CVolume& volume, MapBlocks& blocks)
    : volume_(volume), blocks_(blocks), geometry_(volume.GetClusterCount(), std::ssize(blocks)) {}

void CBlockOverlays::MarkPageFile() {
    ExtentList extents;
    if (SUCCEEDED(GetFileLocationByPath(GetRootPath(volume_.GetLetter()) + L"pagefile.sys", extents, volume_)))
        Mark(extents, &CDriveMapBlockInfo::pageFile);
}

void CBlockOverlays::MarkMftZone() {
    SClusterRange zone;
    if (SUCCEEDED(QueryMftZone(volume_.GetHandle(), zone)))
        Mark(zone, &CDriveMapBlockInfo::mftZone);
}

void CBlockOverlays::MarkHighlightedFiles(const FragmentedFiles& fileList, const FragmentedFiles& searchResults,
                                          const std::function<bool()>& cancelled) {
    const std::wstring drive = GetDrivePath(volume_.GetLetter());
    std::vector<std::wstring> unreadPaths;
    std::vector<Flag> unreadFlags;

    const auto markFromFileSystem = [&](const FragmentedFiles& files, Flag flag) {
        for (const auto& file : files) {
            if (cancelled())
                return;
            // A selection can outlast a change of drive.
            const std::wstring path = file->GetPath();
            if (!EqualsNoCase(path.substr(0, drive.size()), drive))
                continue;
            ExtentList extents;
            GetFileLocationByPath(path, extents, volume_);
            MarkHighlighted(extents, flag);
            if (extents.empty()) {
                unreadPaths.push_back(path.substr(drive.size()));
                unreadFlags.push_back(flag);
            }
        }
    };
    markFromFileSystem(fileList, &CDriveMapBlockInfo::highlight1);
    markFromFileSystem(searchResults, &CDriveMapBlockInfo::highlight2);

    // The analysis has also seen the files that refuse to open.
    const std::vector<ExtentList> analyzed = FindExtentsOfPaths(volume_.GetFileCollection(), unreadPaths, cancelled);
    for (size_t index = 0; index < analyzed.size(); ++index)
        MarkHighlighted(analyzed[index], unreadFlags[index]);
}

void CBlockOverlays::MarkMoves(const CMoveTracker::Moves& moves) {
    ClearMoves(blocks_);
    for (const auto& [id, move] : moves) {
        for (const SClusterRange& source : move.read)
            Mark(source, &CDriveMapBlockInfo::beingRead);
        Mark(move.written, &CDriveMapBlockInfo::beingWritten);
    }
}

void CBlockOverlays::ClearMoves(MapBlocks& blocks) {
    for (CDriveMapBlockInfo& block : blocks)
        block.beingRead = block.beingWritten = false;
}

void CBlockOverlays::MarkHighlighted(const ExtentList& extents, Flag flag) {
    Mark(extents, flag);
    if (extents.IsFragmented())
        Mark(extents, &CDriveMapBlockInfo::fragmented);
}

void CBlockOverlays::Mark(const ExtentList& extents, Flag flag) {
    for (const SFileFragment& extent : extents)
        Mark(SClusterRange{extent.lcn, extent.EndLcn()}, flag);
}

void CBlockOverlays::Mark(const SClusterRange& clusters, Flag flag) {
    const auto [first, end] = geometry_.BlocksOf(clusters);
    for (int64_t block = first; block < end; ++block)
        blocks_[block].*flag = true;
}
