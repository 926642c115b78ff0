#include "KorvaneGUI/drivemap/settings/DriveMapSettings.h"
#include "tests/support/Test.h"

using enum CDriveMapColorStorage::EColor;
using enum EDriveMapSettingsMode;

TEST_CASE(
    "each view has its look and its colours, the custom ones wait while another is chosen, and a view that no version "
    "stores is the custom one") {
    constexpr SDriveMapLook custom{3, 17, EDriveMapMode::Bars, EDriveMapDrawingMode::Plain};
    constexpr COLORREF chosen = RGB(1, 2, 3);
    CDriveMapSettings settings{custom, std::make_shared<CDriveMapColorStorage>()};
    settings.colorStorage->SetCustomColor(Fragmented, chosen);

    const struct {
        EDriveMapSettingsMode view;
        SDriveMapLook look;
        COLORREF fragmented, defaultColor;
    } views[] = {
        {Modern, {10, 10, EDriveMapMode::Blocks, EDriveMapDrawingMode::Gradient}, 0x6371DF, 0x6371DF},
        {Custom, custom, chosen, 0x6371DF},
        {Original, {8, 8, EDriveMapMode::Blocks, EDriveMapDrawingMode::Plain}, 0x0000FF, 0x0000FF},
        {EDriveMapSettingsMode{5}, custom, chosen, 0x0000FF},
        {Modern, {10, 10, EDriveMapMode::Blocks, EDriveMapDrawingMode::Gradient}, 0x6371DF, 0x6371DF},
        {EDriveMapSettingsMode{-1}, custom, chosen, 0x6371DF},
    };
    for (const auto& view : views) {
        CAPTURE(view.view);
        settings.settingsMode = view.view;
        const auto colors = SelectDriveMapColors(settings);
        CHECK(settings.Resolve() == view.look);
        CHECK(colors->GetColor(Fragmented) == view.fragmented);
        CHECK(colors->GetSchemeColor(Fragmented) == view.defaultColor);
        CHECK(colors->GetColor(Fragmented, true) == view.defaultColor);
    }
}

TEST_CASE("a stored block size that can't be drawn gives way to the default") {
    const struct {
        int stored, width, height;
    } sizes[] = {{-1, 10, 14}, {0, 10, 14}, {INT_MAX, 10, 14}, {1, 1, 1}, {SHRT_MAX, SHRT_MAX, SHRT_MAX}};
    for (const auto& size : sizes) {
        CAPTURE(size.stored);
        for (const EDriveMapSettingsMode view : {Custom, EDriveMapSettingsMode{5}}) {
            const CDriveMapSettings settings{
                {.minBlockWidth = size.stored, .minBlockHeight = size.stored}, nullptr, view};
            CHECK(settings.Resolve().minBlockWidth == size.width);
            CHECK(settings.Resolve().minBlockHeight == size.height);
        }
    }
}

TEST_CASE("the stored text of the custom colours loses only its damaged entries") {
    const struct {
        const wchar_t* stored;
        std::wstring written;
    } cases[] = {
        {L"",
         L"0:8046565;1:12681634;2:65535;3:49152;4:255;5:16711680;6:6517215;7:8491005;8:12028509;9:14002309;"
         L"10:16777215;11:4605510;12:16777215;"},
        {L"8:255;x;:3;4:;9:-1", L"8:255;9:-1;"},
        {L"9:1;; +2: 7z;9:2;a:b;", L"0:0;2:7;9:2;"},
    };
    for (const auto& c : cases) {
        CDriveMapColorStorage colors;
        colors.ParseCustomColors(c.stored);
        CHECK(colors.CustomColorsText() == c.written);
    }

    CDriveMapColorStorage colors;
    colors.ParseCustomColors(L"6:255;");
    colors.UseCustomColors();
    CHECK(colors.GetColor(Fragmented) == 255);
    CHECK(colors.GetColor(Empty) == RGB(0, 0, 0));

    // A slot that only the stored text names has no colour in a scheme.
    colors.ParseCustomColors(L"99:255;");
    CHECK(colors.GetColor(CDriveMapColorStorage::EColor{99}) == 255);
    CHECK(colors.GetColor(CDriveMapColorStorage::EColor{99}, true) == RGB(0, 0, 0));
}
