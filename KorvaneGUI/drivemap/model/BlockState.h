#pragma once

// What a block of the map is shown as.
enum class EBlockState {
    None,
    Empty,
    NotFragmentedLowOccupancy,
    NotFragmented,
    FragmentedLowOccupancy,
    Fragmented,
    ReservedMftSpace,
    PageFile,
    BeingRead,
    BeingWritten,
    Highlighted,
};
