#include "KorvaneLib/volume/MetadataCheck.h"

#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "KorvaneLib/volume/files/FileLocation.h"
#include "WinKit/Error.h"
#include "WinKit/Text.h"

namespace {

constexpr std::wstring_view kMetadataFiles[] = {L"$MFT", L"$MFTMirr", L"$Boot", L"$Bitmap", L"$LogFile"};

// Where the analysis saw the file, in the root; false when it didn't.
bool FindInCollection(const CVolume& volume, std::wstring_view name, ExtentList& extents) {
    const FileCollection& collection = volume.GetFileCollection();
    for (const FileCollection::Item& item : collection.Items()) {
        if (!item.parent || item.parent->parent || !EqualsNoCase(item.name, name))
            continue;
        extents.Clear();
        extents.MarkLoaded();
        for (const FileCollection::Fragment& fragment : collection.FragmentsOf(item))
            extents.Append(fragment.lcn, fragment.count);
        return true;
    }
    return false;
}

bool Locate(const CVolume& volume, std::wstring_view name, ExtentList& extents) {
    if (volume.IsAnalyzed())
        return FindInCollection(volume, name, extents);
    // Without an analysis the file system is asked; one that keeps these files to itself leaves nothing to check.
    return SUCCEEDED(GetFileLocationByPath(GetRootPath(volume.GetLetter()) + std::wstring{name}, extents, volume));
}

}  // namespace

HRESULT CheckMetadataIsInUse(const CVolume& volume) {
    if (volume.IsFat())
        return S_OK;
    CVolumeBitmapProvider bitmap(volume, EMftZone::AsReported);
    ExtentList extents;
    for (const std::wstring_view name : kMetadataFiles) {
        if (!Locate(volume, name, extents))
            continue;
        for (const SFileFragment& extent : extents) {
            const SClusterRange range{extent.lcn, extent.EndLcn()};
            if (extent.lcn < 0 || bitmap.CountUsedClusters(range) == range.Length())
                continue;
            LOG(1, L"Volume %c: is damaged: its bitmap shows clusters of %s at %I64d:%I64d as free.",
                volume.GetLetter(), std::wstring{name}.c_str(), extent.lcn, extent.LcnCount);
            return kVolumeCorrupt;
        }
    }
    return S_OK;
}

namespace {

using Item = FileCollection::Item;

// Fragments that start inside another's, in the order by cluster. Both stay contested, as a search for the owner of a
// cluster looks at the fragment that starts nearest below it, which need not be the one that holds it.
void FindOverlaps(CVolume& volume, const FileCollection& collection, std::set<const Item*>& sharing) {
    const FileCollection::Fragment* reaching = nullptr;  // of those before, the one that reaches furthest
    for (const FileCollection::Fragment& fragment : collection.ByLcn()) {
        if (reaching && reaching->EndLcn() > fragment.lcn) {
            sharing.insert(reaching->owner);
            sharing.insert(fragment.owner);
            volume.MarkContested({reaching->lcn, reaching->EndLcn()});
            volume.MarkContested({fragment.lcn, fragment.EndLcn()});
        }
        if (!reaching || fragment.EndLcn() > reaching->EndLcn())
            reaching = &fragment;
    }
}

// The owners of the fragments that the range overlaps, but for the item itself.
void AddOwnersWithin(const FileCollection& collection, const SClusterRange& range, const Item& item,
                     std::set<const Item*>& sharing) {
    const auto& byLcn = collection.ByLcn();
    auto fragment = byLcn.upper_bound(range.start);
    if (fragment != byLcn.begin() && std::prev(fragment)->EndLcn() > range.start)
        --fragment;
    for (; fragment != byLcn.end() && fragment->lcn < range.end; ++fragment) {
        if (fragment->owner != &item)
            sharing.insert(fragment->owner);
    }
}

// The order by cluster holds one fragment for each start, so a file with a fragment that starts where another's does
// has fewer fragments there than it counts. The file system tells where the missing ones lie, and their clusters stay
// contested, since nothing else keeps a move out of those that the bitmap shows free.
void FindSharedStarts(CVolume& volume, const FileCollection& collection, std::set<const Item*>& sharing) {
    size_t counted = 0;
    for (const Item& item : collection.Items())
        counted += static_cast<size_t>(item.fragmentCount);
    if (counted == collection.ByOwner().size())
        return;  // every fragment has a start of its own, as on any sound volume
    for (const Item& item : collection.Items()) {
        const auto fragments = collection.FragmentsOf(item);
        if (std::distance(fragments.begin(), fragments.end()) >= item.fragmentCount)
            continue;
        sharing.insert(&item);
        ExtentList extents;
        const std::wstring path = GetDrivePath(volume.GetLetter()) + item.GetFullPath();
        if (const HRESULT result = GetFileLocationByPath(path, extents, volume); FAILED(result)) {
            LOG(1, L"The file system tells nothing of where \"%s\" lies: 0x%08x.", path.c_str(), result);
            continue;
        }
        for (const SFileFragment& extent : extents) {
            AddOwnersWithin(collection, {extent.lcn, extent.EndLcn()}, item, sharing);
            volume.MarkContested({extent.lcn, extent.EndLcn()});
        }
    }
}

}  // namespace

size_t MarkFilesThatShareClusters(CVolume& volume) {
    FileCollection& collection = volume.GetFileCollection();
    std::set<const Item*> sharing;
    {
        const std::lock_guard lock(collection);
        FindOverlaps(volume, collection, sharing);
        FindSharedStarts(volume, collection, sharing);
    }
    for (const Item* item : sharing) {
        const std::wstring path = GetDrivePath(volume.GetLetter()) + item->GetFullPath();
        if (volume.IsDamagedFile(path))
            continue;  // The analysis has said why already.
        LOG(1, L"File \"%s\" is left where it is, since it shares clusters with another file.", path.c_str());
        volume.MarkDamagedFile(path);
    }
    return sharing.size();
}

void ThrowIfMetadataIsShownFree(const CVolume& volume) {
    ThrowIfFailed(CheckMetadataIsInUse(volume));
}
