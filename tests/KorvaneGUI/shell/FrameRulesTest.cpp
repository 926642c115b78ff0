#include "KorvaneGUI/shell/frame/FrameLayout.h"
#include "KorvaneGUI/shell/frame/PageModes.h"
#include "KorvaneGUI/shell/frame/RealFreeSpace.h"
#include "KorvaneLib/volume/Volume.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

TEST_CASE("the frame opens centred, smaller on a small screen, and never larger than the screen") {
    const struct {
        CSize screen;
        double scale;
        CRect bounds;
    } cases[] = {
        {{1280, 1024}, 1, {CPoint(245, 172), CSize(790, 680)}},
        {{1024, 768}, 1, {CPoint(143, 110), CSize(738, 548)}},
        {{1920, 1080}, 1.5, {CPoint(367, 30), CSize(1185, 1020)}},
        {{1366, 768}, 1.5, {CPoint(131, 0), CSize(1103, 768)}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.screen.cx);
        CHECK(GetDefaultFrameBounds(c.screen, {4, 4}, c.scale) == c.bounds);
    }
}

TEST_CASE("on a list the Defragment button prefers checked rows to highlighted ones") {
    using enum SActivePage::EKind;
    using Button = EDefragButtonMode;
    using Map = CDriveMapSelectionHandler::EDisplayMode;
    CHECK(GetPageModes({FileList, true, true}) == SPageModes{Button::CheckedFiles, Map::FileList});
    CHECK(GetPageModes({SelectedBlocks, false, true}) == SPageModes{Button::HighlightedFiles, Map::SelectedBlock});
    CHECK(GetPageModes({SearchResults}) == SPageModes{Button::Nothing, Map::SearchResults});
    CHECK(GetPageModes({SearchParameters, true}) == SPageModes{Button::Drive, Map::SearchResults});
    CHECK(GetPageModes({Legend}) == SPageModes{std::nullopt, Map::Legend});
}

TEST_CASE("free space is low below a tenth of the drive, and what is free in the MFT zone doesn't count") {
    const struct {
        int64_t used;
        Rig::SRun mftZone;
        bool low;
    } cases[] = {
        {900, {}, false},
        {901, {}, true},
        {800, {700, 200}, false},
        {800, {700, 201}, true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.used);
        CAPTURE(c.mftZone.count);
        const Rig::CMemoryDrive drive(L'D', {.clusters = 1000, .files = {{L"a", {{0, c.used}}}}, .mftZone = c.mftZone});
        CVolume volume({.letter = L'D', .fileSystem = L"NTFS"});
        volume.Initialize();
        CHECK(IsRealFreeSpaceLow(volume) == c.low);
    }
}
