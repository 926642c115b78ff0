#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/files/ExtentList.h"

// The volume of a drive that the test has attached, not yet opened.
inline std::shared_ptr<CVolume> MakeVolume(wchar_t letter) {
    return std::make_shared<CVolume>(SVolumeProperties{.letter = letter, .driveType = DRIVE_FIXED});
}

inline std::shared_ptr<CVolume> OpenVolume(wchar_t letter) {
    auto volume = MakeVolume(letter);
    volume->Initialize();
    return volume;
}

// From pairs of LCN and count; a negative LCN makes a hole.
inline ExtentList MakeExtents(std::initializer_list<std::pair<int64_t, int64_t>> runs) {
    ExtentList extents;
    extents.MarkLoaded();
    for (const auto& [lcn, count] : runs) {
        if (lcn < 0)
            extents.AddSparse(count);
        else
            extents.Append(lcn, count);
    }
    return extents;
}

// As in "100+10/26 200+10", with the virtual length where it isn't the count.
inline std::string Describe(const ExtentList& extents) {
    std::string text = extents.IsLoaded() ? "" : "not loaded";
    for (const SFileFragment& extent : extents) {
        text += (text.empty() ? "" : " ") + std::to_string(extent.lcn) + "+" + std::to_string(extent.LcnCount);
        if (extent.Vcn != extent.LcnCount)
            text += "/" + std::to_string(extent.Vcn);
    }
    return text;
}
