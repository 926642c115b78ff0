#include "KorvaneLib/volume/MetadataCheck.h"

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

void ThrowIfMetadataIsShownFree(const CVolume& volume) {
    ThrowIfFailed(CheckMetadataIsInUse(volume));
}
