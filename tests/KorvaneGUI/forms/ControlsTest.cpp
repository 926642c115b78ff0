#include <vector>

#include "KorvaneGUI/shell/controls/ControlTexts.h"
#include "KorvaneGUI/shell/controls/LimitedSplitterWindow.h"
#include "KorvaneGUI/shell/controls/ProgramVersion.h"
#include "KorvaneGUI/shell/controls/TabCtrlEx.h"
#include "KorvaneGUI/shell/controls/color/ColorPalette.h"
#include "KorvaneGUI/shell/controls/splitbutton/ButtonAnimation.h"
#include "KorvaneGUI/shell/controls/splitbutton/SplitButtonPainter.h"
#include "KorvaneGUI/shell/dialogs/DiskCleanup.h"
#include "KorvaneGUI/shell/dialogs/UpgradedFileDialog.h"
#include "KorvaneGUI/shell/drive/list/ColumnFit.h"
#include "tests/support/Test.h"

namespace {

// A parent that needs no screen.
struct SHiddenParent : CWindow {
    SHiddenParent() { Create({L"Parent"}, {.parent = HWND_MESSAGE, .style = 0}); }
};

struct SSplitterFixture {
    SSplitterFixture() {
        splitter.Create(parent);
        splitter.SetFirstPaneMinimum(50);
        splitter.SetSecondPaneMinimum(100);
    }

    int PositionAt(int usableHeight) {
        splitter.Resize({100, usableHeight + splitter.BarHeight()});
        return splitter.Position();
    }

    SHiddenParent parent;
    CLimitedSplitterWindowT splitter;
};

}  // namespace

TEST_CASE_FIXTURE(SSplitterFixture, "the bar respects both minimums, and the limit only when the window grows") {
    splitter.SetFirstPaneLimit(120);
    PositionAt(400);
    for (const auto& [wanted, got] : {std::pair{10, 50}, {390, 300}, {CSplitterWindow::kMiddle, 200}, {100, 100}}) {
        splitter.SetSplitterPos(wanted);
        CHECK(splitter.Position() == got);
    }
    CHECK(PositionAt(440) == 110);
    CHECK(PositionAt(800) == 120);
    CHECK(PositionAt(400) == 100);
}

TEST_CASE_FIXTURE(SSplitterFixture, "shared growth is halved, and shrinking moves the bar only below the threshold") {
    PositionAt(600);
    splitter.SetSplitterPos(100);
    splitter.ShareGrowth(450);
    const struct {
        int height, position;
    } steps[] = {{601, 100}, {602, 101}, {800, 200}, {500, 200}, {400, 200}, {300, 150}};
    for (const auto& step : steps) {
        CAPTURE(step.height);
        CHECK(PositionAt(step.height) == step.position);
    }
}

TEST_CASE_FIXTURE(SSplitterFixture, "a shrink above the threshold still leaves the second pane its minimum") {
    PositionAt(800);
    splitter.SetSplitterPos(400);
    splitter.ShareGrowth(450);
    for (const auto& [height, position] : {std::pair{520, 400}, {460, 360}, {459, 359}}) {
        CAPTURE(height);
        CHECK(PositionAt(height) == position);
    }
}

TEST_CASE_FIXTURE(SSplitterFixture, "a first pane that a shrinking window held down grows back with the window") {
    splitter.SetFirstPaneLimit(120);
    PositionAt(600);
    splitter.SetSplitterPos(200);
    splitter.ShareGrowth(450);
    const struct { int height, position; } steps[] = {{200, 100}, {400, 200}, {600, 200}};
    for (const auto& step : steps) {
        CAPTURE(step.height);
        CHECK(PositionAt(step.height) == step.position);
    }
    // Once the user has moved the bar, growth again stops at what the content needs.
    splitter.SetSplitterPos(60);
    CHECK(PositionAt(800) == 120);
}

TEST_CASE_FIXTURE(SSplitterFixture,
                  "a first pane gives up what its content leaves empty before the second pane its room") {
    splitter.SetFirstPaneLimit(80);
    splitter.SetSecondPaneRoom(250);
    splitter.ShareGrowth(100);
    PositionAt(600);
    splitter.SetSplitterPos(120);
    const struct {
        int height, position;
    } steps[] = {{400, 120}, {340, 90}, {300, 80}, {200, 80}, {150, 50}, {300, 80}};
    for (const auto& step : steps) {
        CAPTURE(step.height);
        CHECK(PositionAt(step.height) == step.position);
    }
    // Content that needs less than the minimum shows no empty room either while the second pane lacks its room.
    splitter.SetFirstPaneLimit(30);
    splitter.KeepInLimits();
    CHECK(splitter.Position() == 50);
    CHECK(PositionAt(260) == 30);
}

TEST_CASE_FIXTURE(SSplitterFixture,
                  "a second pane that is asked to gives way before the first one goes below its limit") {
    splitter.SetFirstPaneLimit(120);
    splitter.ShrinkSecondPaneFirst();
    PositionAt(600);
    splitter.SetSplitterPos(150);
    for (const auto& [height, position] : {std::pair{500, 125}, {400, 120}, {230, 120}, {200, 100}, {600, 150}}) {
        CAPTURE(height);
        CHECK(PositionAt(height) == position);
    }
}

TEST_CASE("a fitted label is as wide as its text, and its neighbour follows it") {
    const SHiddenParent parent;
    const CWindowRef label = CreateControl(L"STATIC", {.parent = parent, .bounds = {10, 10, 20, 20}});
    const CWindowRef neighbor = CreateControl(L"STATIC", {.parent = parent, .bounds = {30, 8, 80, 28}});
    SetWindowTextAndFit(label, neighbor, L"A rather long translation", {.neighborOffset = 7, .extraWidth = 3});
    CHECK(label.Bounds().Width() == MeasureWindowText(label).cx + 3);
    CHECK(neighbor.Bounds() == CRect(CPoint(label.Bounds().right + 12, 8), CSize(50, 20)));
}

TEST_CASE("the arrow keys go round the colour picker and pass over the items that it lacks") {
    const SColorPickerItems both, none{{}, {}};
    const struct {
        const SColorPickerItems& items;
        int from;
        UINT key;
        int to;
    } cases[] = {
        {both, kNoItem, VK_DOWN, kAutomaticItem},
        {both, kNoItem, VK_UP, kMoreColorsItem},
        {both, kAutomaticItem, VK_DOWN, 0},
        {both, kAutomaticItem, VK_LEFT, kMoreColorsItem},
        {both, 3, VK_DOWN, 11},
        {both, 3, VK_UP, kAutomaticItem},
        {both, 39, VK_RIGHT, kMoreColorsItem},
        {both, kMoreColorsItem, VK_RIGHT, kAutomaticItem},
        {both, kMoreColorsItem, VK_UP, 39},
        {both, 5, VK_HOME, 5},
        {none, 39, VK_RIGHT, 0},
        {none, 0, VK_LEFT, 39},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        CHECK(c.items.AfterKey(c.from, c.key) == c.to);
    }
    CHECK(both.FindCurrentItem(AutomaticColor) == kAutomaticItem);
    CHECK(both.FindCurrentItem(RGB(255, 0, 0)) == 16);
    CHECK(both.FindCurrentItem(RGB(1, 2, 3)) == kMoreColorsItem);
    CHECK(none.FindCurrentItem(AutomaticColor) == kNoItem);
}

TEST_CASE("the colour picker finds each item where it draws it, and stays in the work area") {
    const CColorPickerLayout layout({}, {190, 14}, {2, 2}, 18);
    REQUIRE(CSize(layout.Size()) == CSize(204, 142));
    for (int item = kAutomaticItem; item < kPaletteColors; ++item) {
        if (item != kNoItem)
            CHECK(layout.HitTest(CRect(layout.GetCellRect(item)).TopLeft()) == item);
    }
    CHECK(layout.HitTest({10, 70}) == kNoItem);

    const CRect work{0, 0, 800, 600};
    CHECK(CPoint(layout.Place({100, 100, 140, 120}, work)) == CPoint(100, 120));
    CHECK(CPoint(layout.Place({750, 550, 790, 570}, work)) == CPoint(596, 408));
    CHECK(CPoint(layout.Place({-20, 100, 20, 120}, work)) == CPoint(0, 120));
}

TEST_CASE("a button's fade lasts by where it comes from and goes to, and the default one then glows and dims") {
    using enum EButtonState;
    const struct {
        EButtonState from, to;
        int ticks;
    } cases[] = {{Hot, Normal, 20}, {Hot, Pressed, 2}, {Pressed, Hot, 4}, {Normal, Disabled, 4}, {Hot, Defaulted, 20}};
    CButtonAnimation animation;
    for (const auto& c : cases) {
        animation.StartFade(c.from, c.to);
        CHECK(animation.FadeOpacity() >= 240);
        int ticks = 0;
        while (animation.IsFading() && animation.Tick(c.to))
            ++ticks;
        CHECK(ticks == c.ticks);
    }

    std::vector<int> glow;
    for (int tick = 0; tick <= 41; ++tick, animation.Tick(Defaulted))
        glow.push_back(animation.GlowOpacity());
    CHECK(std::vector{glow[0], glow[10], glow[20], glow[30], glow[41]} == std::vector{0, 125, 250, 125, 0});
    CHECK(!animation.Tick(Normal));
}

TEST_CASE("typed file names are joined to the folder unless they have a root of their own") {
    const struct {
        const wchar_t *folder, *names;
        std::vector<std::wstring> paths;
    } cases[] = {
        {L"C:\\x", L"a b.txt", {L"C:\\x\\a b.txt"}},
        {L"C:\\", L"\"b c.txt\" \"a.txt\" ", {L"C:\\b c.txt", L"C:\\a.txt"}},
        {L"C:\\x", L"sub/a.txt", {L"C:\\x\\sub\\a.txt"}},
        {L"C:\\x", L"\"D:\\a\\b.bin\" \"c.bin\"", {L"D:\\a\\b.bin", L"C:\\x\\c.bin"}},
        {L"C:\\x", L"\\a\\b.bin", {L"C:\\a\\b.bin"}},
        {L"C:\\x", L"\\\\server\\share\\b.bin", {L"\\\\server\\share\\b.bin"}},
    };
    for (const auto& c : cases) {
        CAPTURE(std::wstring(c.names));
        CHECK(ResolveChosenFiles(c.folder, c.names) == c.paths);
    }
}

TEST_CASE("the Recycle Bin's size is given in whole units") {
    CHECK(CDiskCleanup::FormatSize(1023) == L"1023 B");
    CHECK(CDiskCleanup::FormatSize(1536) == L"1 KB");
    CHECK(CDiskCleanup::FormatSize(5LL << 30) == L"5 GB");
    CHECK(CDiskCleanup::FormatSize(1LL << 52) == L"4096 TB");
}

TEST_CASE("the version text leaves out the third number") {
    CHECK(FormatVersion({.dwFileVersionMS = 0x0002'0001, .dwFileVersionLS = 0x0003'002D}) == L"2.01.045");
    CHECK(GetProgramVersionText() == L"1.00.000");
}

TEST_CASE("a tab's text is set only for a tab that is there, and a closable one keeps room for its box") {
    SHiddenParent parent;
    CTabCtrlEx tabs;
    tabs.Create(parent);
    tabs.InsertTab(0, 0, EClosable::No);
    tabs.InsertTab(1, 0, EClosable::Yes);
    tabs.SetTabText(0, L"Drive");
    tabs.SetTabText(2, L"Beyond");
    tabs.SetTabText(-1, L"Before");
    tabs.SetTabText(1, L"Marked");
    const auto textOf = [&](int index) {
        wchar_t text[64] = {};
        TCITEMW item{.mask = TCIF_TEXT, .pszText = text, .cchTextMax = 64};
        tabs.Send(TCM_GETITEMW, index, &item);
        return std::wstring(text);
    };
    CHECK(tabs.Send(TCM_GETITEMCOUNT) == 2);
    CHECK(textOf(0) == L"Drive");
    CHECK(textOf(1) == L"Marked     ");
}

TEST_CASE("the drive list's columns fill the room, and what their texts leave over goes first when it is short") {
    const std::vector<int> designed{150, 80, 170};
    const struct {
        std::vector<int> needed;
        int room;
        std::vector<int> fitted;
    } cases[] = {
        {{100, 60, 90}, 500, {150, 80, 270}},
        {{100, 60, 90}, 400, {150, 80, 170}},
        // The first and the last column have 50 and 80 pixels to spare, the second 20.
        {{100, 60, 90}, 350, {133, 73, 144}},
        {{100, 60, 90}, 250, {100, 60, 90}},
        {{100, 60, 90}, 125, {50, 30, 45}},
        {{150, 80, 170}, 200, {75, 40, 85}},
        // A column too narrow for its texts gets the spare room before the last one.
        {{100, 95, 90}, 420, {150, 95, 175}},
        {{100, 95, 90}, 405, {150, 85, 170}},
        {{100, 60, 90}, 0, {150, 80, 170}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.room);
        std::vector<SColumnNeeds> columns;
        for (size_t column = 0; column < designed.size(); ++column)
            columns.push_back({designed[column], c.needed[column], c.needed[column]});
        CHECK(FitColumnWidths(columns, c.room) == c.fitted);
    }
}

TEST_CASE("a name is cut only when no column has room to spare or a title to cut, the first name last") {
    // The first and the last column hold names, which take 140 and 160 pixels and read when cut to their titles. The
    // second one's title is wider than its cells.
    const std::vector<SColumnNeeds> columns{{150, 60, 140, ECut::Cells}, {80, 70, 40}, {170, 70, 160, ECut::Cells}};
    const struct {
        int room;
        std::vector<int> fitted;
    } cases[] = {
        {420, {150, 80, 190}}, {370, {140, 70, 160}}, {340, {140, 40, 160}}, {300, {140, 40, 120}},
        {230, {120, 40, 70}},  {170, {60, 40, 70}},   {85, {30, 20, 35}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.room);
        CHECK(FitColumnWidths(columns, c.room) == c.fitted);
    }
}

TEST_CASE("a split button's caption follows the alignment and line styles of the button") {
    using EVertical = SCaptionPlacement::EVertical;
    const struct {
        DWORD style;
        UINT alignment;
        bool singleLine;
        EVertical vertical;
        int top;
    } cases[] = {
        {BS_PUSHBUTTON, DT_CENTER, true, EVertical::Center, 40},
        {BS_LEFT | BS_TOP, DT_LEFT, true, EVertical::Top, 10},
        {BS_RIGHT | BS_BOTTOM | BS_MULTILINE, DT_RIGHT, false, EVertical::Bottom, 70},
        {BS_CENTER | BS_VCENTER | BS_MULTILINE, DT_CENTER, false, EVertical::Center, 40},
    };
    for (const auto& c : cases) {
        CAPTURE(c.style);
        const SCaptionPlacement placement = GetCaptionPlacement(c.style);
        CHECK((placement.format & (DT_LEFT | DT_CENTER | DT_RIGHT)) == c.alignment);
        CHECK(((placement.format & DT_SINGLELINE) != 0) == c.singleLine);
        CHECK(placement.vertical == c.vertical);
        CHECK(PlaceCaption({0, 10, 100, 90}, 20, placement.vertical).top == c.top);
    }
    CHECK(PlaceCaption({0, 10, 100, 20}, 30, EVertical::Center).top == 10);
}
