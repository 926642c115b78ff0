#include "KorvaneGUI/drivemap/model/CollectionWalks.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "KorvaneGUI/drivemap/model/FragmentedFileInfoAdapter.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/clusters/BlockGeometry.h"
#include "KorvaneLib/volume/files/FileCollection.h"

namespace {

using Item = FileCollection::Item;

// Calls visit(block, file) once for each block that a file lies in. False when cancelled.
bool ForEachFileInBlocks(const FileCollection& collection, const CBlockGeometry& geometry,
                         const std::function<bool()>& cancelled, auto visit) {
    const auto lock = collection.LockUnless(cancelled);
    if (!lock)
        return false;

    // A file's fragments follow each other, so a block need only remember the last file that it met.
    std::vector<const Item*> lastOwners(geometry.Count());
    for (const FileCollection::Fragment& fragment : collection.ByOwner()) {
        if (cancelled())
            return false;
        const auto [first, end] = geometry.BlocksOf({fragment.lcn, fragment.EndLcn()});
        for (int64_t block = first; block < end; ++block) {
            if (std::exchange(lastOwners[block], fragment.owner) != fragment.owner)
                visit(block, *fragment.owner);
        }
    }
    return true;
}

std::wstring_view LastName(std::wstring_view path) {
    return path.substr(path.rfind(L'\\') + 1);
}

}  // namespace

std::optional<std::vector<int64_t>> CountFilesPerBlock(const CVolume& volume, int blockCount,
                                                       const std::function<bool()>& cancelled) {
    const CBlockGeometry geometry{volume.GetClusterCount(), blockCount};
    std::vector<int64_t> counts(geometry.Count());
    const auto count = [&](int64_t block, const Item&) { ++counts[block]; };
    if (!ForEachFileInBlocks(volume.GetFileCollection(), geometry, cancelled, count))
        return std::nullopt;
    return counts;
}

std::optional<FragmentedFiles> ListFilesInBlock(const CVolume& volume, int blockCount, int block,
                                                const std::function<bool()>& cancelled) {
    const FileCollection& collection = volume.GetFileCollection();
    FragmentedFiles files;
    const auto list = [&](int64_t itemBlock, const Item& item) {
        if (itemBlock == block)
            files.push_back(std::make_shared<CFragmentedFileInfoAdapter>(volume.GetLetter(), collection.Share(item)));
    };
    if (!ForEachFileInBlocks(collection, {volume.GetClusterCount(), blockCount}, cancelled, list))
        return std::nullopt;
    return files;
}

std::vector<ExtentList> FindExtentsOfPaths(const FileCollection& collection, const std::vector<std::wstring>& paths,
                                           const std::function<bool()>& cancelled) {
    if (paths.empty())
        return {};
    const auto lock = collection.LockUnless(cancelled);
    if (!lock)
        return {};

    // Building a path is costly; its last name rules nearly all items out beforehand.
    std::unordered_set<std::wstring_view> names;
    std::unordered_map<std::wstring_view, ExtentList> found;
    for (const std::wstring& path : paths) {
        names.insert(LastName(path));
        found.try_emplace(path);
    }
    for (const Item& item : collection.Items()) {
        if (item.parent && !names.contains(item.name))
            continue;
        if (const auto wanted = found.find(item.GetFullPath()); wanted != found.end()) {
            for (const FileCollection::Fragment& fragment : collection.FragmentsOf(item))
                wanted->second.Append(fragment.lcn, fragment.count);
        }
    }

    std::vector<ExtentList> extents;
    for (const std::wstring& path : paths)
        extents.push_back(found[path]);
    return extents;
}
