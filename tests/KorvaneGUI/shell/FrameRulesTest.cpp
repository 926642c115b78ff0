#include "KorvaneGUI/shell/dialogs/UpgradedFileDialog.h"
#include "KorvaneGUI/shell/frame/ChosenPaths.h"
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

TEST_CASE("a folder from the browser is excluded by a rule that covers all it holds, with or without its backslash") {
    const SExcludedType kinds[] = {{.kind = SExcludedType::EKind::Folder, .path = L"E:\\Music", .mask = L"*"},
                                   {.kind = SExcludedType::EKind::Folder, .path = L"E:\\Music\\", .mask = L"*"}};
    const struct {
        const wchar_t* folder;
        bool recurse, excluded;
    } cases[] = {
        // A rule that leaves out the sub-folders only keeps the folder's own files, which the walk passes over.
        {L"E:\\Music", true, true},     {L"E:\\Music", false, false},     {L"E:\\music\\", true, true},
        {L"E:\\music\\", false, false}, {L"E:\\Music\\Live", true, true}, {L"E:\\Musical", true, false},
        {L"E:\\", true, false},         {L"E:\\Documents", true, false},
    };
    for (SExcludedType rule : kinds) {
        for (const auto& c : cases) {
            CAPTURE(rule.path);
            CAPTURE(c.folder);
            CAPTURE(c.recurse);
            rule.recurse = c.recurse;
            CHECK(IsFolderExcluded(c.folder, {.excludedTypes = {rule}}) == c.excluded);
        }
    }
    const SAdditionalDefragParameters zips{.excludedTypes = {{.mask = L"*.zip"}}};
    CHECK_FALSE(IsFolderExcluded(L"E:\\Music", zips));
    CHECK(IsFolderExcluded(L"E:\\Old.zip", zips));
}

TEST_CASE("files chosen together must lie on one drive") {
    CHECK_FALSE(AreOnOneDrive(ResolveChosenFiles(L"C:\\", L"\"C:\\a.bin\" \"D:\\b.bin\"")));
    CHECK(AreOnOneDrive(ResolveChosenFiles(L"C:\\", L"\"a.bin\" \"c:\\b\\c.bin\"")));
    CHECK_FALSE(AreOnOneDrive({L"C:\\a.bin", L"D:\\b.bin"}));
    CHECK_FALSE(AreOnOneDrive({L"C:\\a.bin", L"\\\\server\\share\\b.bin"}));
}
