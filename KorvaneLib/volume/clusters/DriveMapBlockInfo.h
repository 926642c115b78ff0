#pragma once

#include <cstdint>

// One block of the drive map. The volume fills in the clusters and densities; the flags are the drive map's own.
struct CDriveMapBlockInfo {
    static constexpr int kFullDensity = 255;

    int64_t lastCluster = 0;  // inclusive
    int64_t firstCluster = 0;
    uint8_t fragmentedDensity = 0;  // the share of its clusters that fragmented files hold
    uint8_t usedDensity = 0;

    bool pageFile = false;
    bool mftZone = false;
    bool highlight1 = false;  // holds a file that is selected in the list of fragmented files
    bool fragmented = false;  // holds a highlighted file that is in several pieces
    bool highlight2 = false;  // holds a file that is selected in the search results
    bool beingRead = false;
    bool beingWritten = false;
    bool selected = false;
};
