#pragma once

#include <array>

#include "KorvaneGUI/drivemap/model/BlockState.h"
#include "KorvaneGUI/drivemap/settings/DriveMapColorStorage.h"
#include "KorvaneGUI/res/StringIds.h"

// A colour that the user gets to see: the blocks that it paints, and its name.
struct SLegendEntry {
    CDriveMapColorStorage::EColor slot;
    EBlockState state;
    UINT nameId;

    bool IsLowOccupancy() const {
        return state == EBlockState::NotFragmentedLowOccupancy || state == EBlockState::FragmentedLowOccupancy;
    }
};

// In the order in which they are listed.
inline constexpr auto kLegendEntries = [] {
    using enum CDriveMapColorStorage::EColor;
    return std::to_array<SLegendEntry>({
        {Empty, EBlockState::Empty, IDS_BLOCK_EMPTY},
        {NotFragmentedLowOccupancy, EBlockState::NotFragmentedLowOccupancy, IDS_BLOCK_NOT_FRAGMENTED_LOW},
        {NotFragmented, EBlockState::NotFragmented, IDS_BLOCK_NOT_FRAGMENTED},
        {FragmentedLowOccupancy, EBlockState::FragmentedLowOccupancy, IDS_BLOCK_FRAGMENTED_LOW},
        {Fragmented, EBlockState::Fragmented, IDS_BLOCK_FRAGMENTED},
        {PageFile, EBlockState::PageFile, IDS_BLOCK_PAGE_FILE},
        {ReservedMftSpace, EBlockState::ReservedMftSpace, IDS_BLOCK_RESERVED_MFT_SPACE},
        {FilesBeingRead, EBlockState::BeingRead, IDS_BLOCK_BEING_READ},
        {FilesBeingWritten, EBlockState::BeingWritten, IDS_BLOCK_BEING_WRITTEN},
    });
}();
