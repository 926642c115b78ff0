#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "KorvaneLib/defrag/DefragResults.h"
#include "KorvaneLib/defrag/singlepass/LargeFiles.h"
#include "KorvaneLib/defrag/singlepass/PassState.h"
#include "KorvaneLib/defrag/singlepass/RoomForWhole.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/KorvaneLib/defrag/TestDrive.h"
#include "tests/support/Test.h"

using Rig::EMobility;
using Rig::kHole;

namespace {

struct SCase {
    const char* name;
    Rig::SLayout layout;
    std::string result;
};

void CheckCases(EMethod method, std::initializer_list<SCase> cases) {
    for (const SCase& c : cases) {
        INFO(std::string{c.name});
        CTestDrive test(c.layout);
        CHECK(test.Run(method) == S_OK);
        CHECK(test.Describe() == c.result);
    }
}

}  // namespace

TEST_CASE("the single pass chooses a file for each gap") {
    CheckCases(
        EMethod::SinglePass,
        {
            {"the largest that fits, and of equals the highest",
             {100, {{L"x.keep", {{10, 10}}}, {L"nine", {{30, 9}}}, {L"low", {{50, 10}}}, {L"high", {{70, 10}}}}},
             "x.keep 10+10, nine 30+9, low 20+10, high 0+10"},
            {"the smallest, when none fits before the next file",
             {100, {{L"a", {{2, 10}}}, {L"b", {{12, 5}}}}},
             "a 5+10, b 0+5"},
            {"none, when no room can be made", {100, {{L"x.keep", {{5, 5}}}, {L"a", {{40, 8}}}}}, "x.keep 5+5, a 10+8"},
            {"another, when the first choice won't move",
             {100, {{L"x.keep", {{10, 5}}}, {L"a", {{40, 8}}}, {L"stuck", {{60, 10}}, EMobility::Unmovable}}},
             "x.keep 10+5, a 0+8, stuck 60+10"},
            {"even one that is too large, when the block is long",
             {20000, {{L"x.keep", {{5000, 5}}}, {L"a", {{12000, 6000}}}}},
             "x.keep 5000+5, a 5005+6000"},
        });
}

// Laid round it, the file would be in more pieces than before if the laying had to stop behind it.
TEST_CASE("a file is not laid round what can't be pushed aside, but made whole elsewhere if there is room") {
    CheckCases(
        EMethod::SinglePass,
        {
            {"an excluded file", {100, {{L"a", {{0, 10}, {50, 10}}}, {L"x.keep", {{10, 5}}}}}, "a 15+20, x.keep 10+5"},
            {"a file that refuses",
             {35, {{L"a", {{0, 10}, {22, 10}}}, {L"stuck", {{10, 5}}, EMobility::Unmovable}}},
             "a 0+10 22+10, stuck 10+5"},
            {"clusters without an owner",
             {.clusters = 35, .files = {{L"a", {{0, 10}, {24, 10}}}}, .reserved = {{10, 3}}},
             "a 13+20"},
        });
}

// What stays where it is may be a file whose call failed, or one that the analysis couldn't list.
TEST_CASE("with the large files kept apart, a file laid round what can't make way is made whole where there is room") {
    CheckCases(EMethod::LargeFiles,
               {
                   {"a small file round an excluded one",
                    {100, {{L"a", {{0, 1}, {50, 1}, {60, 1}, {70, 1}, {80, 1}, {90, 1}}}, {L"x.keep", {{3, 2}}}}},
                    "a 8+6, x.keep 3+2"},
                   {"a small file round clusters without an owner",
                    {.clusters = 100,
                     .files = {{L"a", {{0, 1}, {50, 1}, {60, 1}, {70, 1}, {80, 1}, {90, 1}}}},
                     .reserved = {{3, 2}}},
                    "a 8+6"},
                   {"a large file round one that refuses",
                    {100,
                     {{L"l.iso", {{0, 4}, {10, 4}, {20, 4}, {30, 4}, {40, 4}, {50, 4}}},
                      {L"stuck", {{88, 2}}, EMobility::Unmovable}}},
                    "l.iso 50+24, stuck 88+2"},
                   {"a large file that laid round clusters without an owner would be in more pieces",
                    {.clusters = 100,
                     .files = {{L"l.iso", {{0, 4}, {10, 4}, {20, 4}, {30, 4}, {40, 4}}}},
                     .reserved = {{96, 1}, {91, 1}, {86, 1}, {81, 1}, {76, 1}, {71, 1}}},
                    "l.iso 51+20"},
               });
}

TEST_CASE("a sparse file is packed by the clusters it has, wherever its holes are") {
    CheckCases(EMethod::SinglePass,
               {{"holes first and between",
                 {200, {{L"s", {{kHole, 160}, {90, 16}, {kHole, 64}, {50, 20}}}, {L"a", {{20, 20}}}}},
                 "s hole+160 20+16 hole+64 36+20, a 0+20"}});
    CheckCases(EMethod::LargeFiles,
               {{"at the end, past an intruder",
                 {400, {{L"s.iso", {{0, 10}, {kHole, 70}, {50, 40}, {kHole, 8}}}, {L"a", {{355, 40}}}}},
                 "s.iso 305+10 hole+70 315+40 hole+8, a 0+40"},
                {"with a hole that ends inside a unit, and little room at a time",
                 {.clusters = 100, .files = {{L"s.iso", {{10, 11}, {kHole, 6}, {85, 15}}}}, .reserved = {{60, 7}}},
                 "s.iso 74+11 hole+6 85+15"}});
}

TEST_CASE("intruders go as high up as they can, or with zones into the buffer") {
    const Rig::SLayout layout{1000, {{L"a", {{0, 100}, {400, 100}}}, {L"b", {{100, 100}}}, {L"c.iso", {{800, 200}}}}};
    for (const auto& [method, refuge] : {std::pair{EMethod::SinglePass, 700}, {EMethod::LargeFiles, 500}}) {
        CTestDrive test(layout);
        REQUIRE(test.Run(method) == S_OK);
        CHECK(test.drive.Moves().front().path == L"b");
        CHECK(test.drive.Moves().front().lcn == refuge);
    }
}

// Where the scan is yet to go is no room: an intruder put there would be met again, and pushed on each time.
TEST_CASE(
    "an intruder leaves the range being cleared at once, rather than being pushed through it a cluster at a time") {
    const Rig::SLayout layout{
        .clusters = 100, .files = {{L"a", {{80, 10}}}, {L"b", {{95, 3}, {51, 1}}}}, .reserved = {{0, 50}}};
    for (const auto& [method, moves] : {std::pair{EMethod::LargeFiles, "b a b b"}, {EMethod::SinglePass, "b a b"}}) {
        CTestDrive test(layout);
        REQUIRE(test.Run(method) == S_OK);
        CHECK(test.MovedFiles() == moves);
        CHECK(test.drive.Moves().front().lcn >= 60);
        CHECK(test.Describe() == "a 50+10, b 60+4");
    }
}

TEST_CASE("large files are packed downwards from the end") {
    CheckCases(
        EMethod::LargeFiles,
        {
            {"not when the pieces in the way have no room to go whole",
             {100, {{L"s", {{0, 15}, {40, 5}}}, {L"l.iso", {{15, 25}, {45, 25}}}, {L"x.keep", {{80, 20}}}}},
             "s 0+15 40+5, l.iso 15+25 45+25, x.keep 80+20"},
            {"below clusters without an owner",
             {.clusters = 100, .files = {{L"l.iso", {{0, 20}}}}, .reserved = {{95, 5}}},
             "l.iso 75+20"},
            {"in order, though the file is its own intruder", {100, {{L"l.iso", {{70, 30}, {10, 10}}}}}, "l.iso 60+40"},
            {"leaving a gap of under a twentieth of the file below it",
             {1000, {{L"a.iso", {{0, 50}}}, {L"b.iso", {{895, 100}}}}},
             "a.iso 845+50, b.iso 895+100"},
            {"closing a gap of a twentieth",
             {1000, {{L"a.iso", {{0, 50}}}, {L"b.iso", {{894, 100}}}}},
             "a.iso 850+50, b.iso 900+100"},
        });
}

TEST_CASE("with zones an intruder finds room above itself, and failing that anywhere") {
    const std::vector<Rig::SFileLayout> files{{L"a", {{600, 10}, {800, 10}}}, {L"b", {{610, 5}, {850, 20}}}};
    const struct {
        Rig::Runs reserved;
        int64_t refuge;
    } cases[] = {{{{0, 210}, {220, 380}, {870, 130}}, 620},  // past the clusters that are cleared for a
                 {{{0, 210}, {220, 380}, {615, 185}, {810, 40}, {870, 130}}, 215}};
    for (const auto& c : cases) {
        CTestDrive test({.clusters = 1000, .files = files, .reserved = c.reserved});
        CHECK(test.Run(EMethod::LargeFiles) == S_OK);
        CHECK(test.drive.Moves().at(0).lcn == c.refuge);
    }
}

TEST_CASE("a volume without a free cluster stays as it is") {
    SUBCASE("large files are stepped over") {
        CTestDrive test({100, {{L"a.iso", {{0, 30}, {75, 25}}}, {L"b.iso", {{30, 45}}}}});
        CHECK(test.Run(EMethod::LargeFiles) == S_OK);
        CHECK(test.drive.Moves().empty());
    }
    SUBCASE("interleaved files fail the run") {
        CTestDrive test({100, {{L"a", {{0, 25}, {50, 25}}}, {L"b", {{25, 25}, {75, 25}}}}});
        CHECK(test.Run(EMethod::SinglePass) == kDiskFull);
        CHECK(test.reports.back()->GetState() == EOperationState::FailedByException);
        CHECK(test.drive.Moves().empty());
    }
}

TEST_CASE("a file that the leftover pass can't open stays in the collection") {
    CTestDrive test({100, {{L"a", {{0, 10}, {15, 10}}}, {L"x.keep", {{10, 5}}}}});
    test.drive.Fail({.call = Rig::ECall::OpenFile, .nth = 2, .error = ERROR_SHARING_VIOLATION});
    CHECK(test.Run(EMethod::SinglePass) == S_OK);
    CHECK(test.drive.Moves().empty());
    CHECK(test.volume->GetFileCollection().ByLcn().size() == 3);
}

TEST_CASE("the search for room at the end passes clusters that nobody owned at once, when they have been freed since") {
    CTestDrive test({.clusters = 1000, .files = {{L"a", {{0, 10}}}}, .reserved = {{100, 5}}});
    // Written by another program after the analysis, and so known to nobody.
    test.drive.Add({L"first.tmp", {{500, 100}}});
    test.drive.Add({L"second.tmp", {{600, 200}}});
    CStatusReporter reporter(test.context, test.volume);
    SMoveContext context(*test.volume, reporter);
    DefragVolumeSinglePassHelper::SPassState pass(context, test.parameters);
    CHECK(pass.UsedObstacleAtOrBelow(900) == 799);

    const struct {
        const wchar_t* deleted;
        std::optional<int64_t> stop;
    } cases[] = {{L"second.tmp", 599}, {L"first.tmp", 104}};
    for (const auto& c : cases) {
        test.drive.Delete(c.deleted);
        context.freeSpace.NoteChange({500, 800});
        CHECK(pass.UsedObstacleAtOrBelow(900) == c.stop);
    }
    pass.currentFrontLcn = 104;
    CHECK(pass.UsedObstacleAtOrBelow(900) == std::nullopt);
}

TEST_CASE(
    "an intruder moves only whole and never back where room was made for the laid file, so nothing ends in more "
    "pieces") {
    // The only free clusters lie inside a's destination, which b would fill again and again.
    CTestDrive test(
        {.clusters = 40,
         .files = {{L"a", {{0, 5}, {35, 5}}}, {L"b", {{5, 2}}}, {L"c", {{9, 1}}}, {L"x.keep", {{10, 25}}}}});
    test.Run(EMethod::SinglePass);
    CHECK(test.drive.Fragments(L"a") <= 2);
    CHECK(test.drive.Describe(L"b") == "5+2");
    CHECK(test.drive.Fragments(L"c") == 1);
    CHECK(test.drive.Describe(L"x.keep") == "10+25");
}

TEST_CASE("the search for room at the end sees what changed where the last search passed large files out of place") {
    using namespace DefragVolumeSinglePassHelper;
    // From the end down: e.iso and d.iso have a gap that could make way, big.iso has s in its, and f.iso lies whole.
    const Rig::SLayout layout{200,
                              {{L"f.iso", {{25, 5}}},
                               {L"big.iso", {{40, 10}, {60, 10}}},
                               {L"s", {{50, 10}}},
                               {L"d.iso", {{100, 10}, {130, 10}}},
                               {L"e.iso", {{150, 10}, {170, 10}}},
                               {L"t", {{160, 10}}}}};
    const auto move = [](SPassState& pass, const wchar_t* name, int64_t target) {
        const auto& items = pass.collection.Items();
        const Item& item = *std::ranges::find(items, std::wstring_view{name}, &Item::name);
        COpenFile file(pass.context.volume, item);
        REQUIRE(pass.OpenToLay(item, file, "test") == S_OK);
        const SFilePart whole{0, file.Extents().VirtualClusters(), file.Extents().AllocatedClusters()};
        REQUIRE(pass.MoveFileRegionWithMarking(file, whole, target, 0) == S_OK);
    };
    const struct {
        const char* change;
        std::function<void(SPassState&)> make;
        const wchar_t* limit;
        int64_t room;
    } cases[] = {
        {"none", [](SPassState&) {}, L"f.iso", 169},
        {"the piece in a gap is pinned, so that the file is in place",
         [](SPassState& pass) { pass.files.MarkUnmovable(*pass.collection.FindFragmentAt(50)); }, L"big.iso", 129},
        {"a whole large file comes between those passed", [&](SPassState& pass) { move(pass, L"f.iso", 80); }, L"f.iso",
         114},
        {"the piece in a gap leaves it", [&](SPassState& pass) { move(pass, L"s", 85); }, L"f.iso", 169},
        {"the front passes some of them", [](SPassState& pass) { pass.currentFrontLcn = 105; }, nullptr, 100},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.change});
        CTestDrive test(layout);
        test.parameters.mode = EDefragMode::LargeFilesToEnd;
        CStatusReporter reporter(test.context, test.volume);
        SMoveContext context(*test.volume, reporter);
        SPassState pass(context, test.parameters);
        MeasureRoomAtEnd(pass);
        REQUIRE(pass.files.Misplaced().Stops().size() == 6);

        c.make(pass);
        const SRoomAtEnd room = MeasureRoomAtEnd(pass);
        CHECK((room.limitingFile ? std::wstring{room.limitingFile->name} : L"") == (c.limit ? c.limit : L""));
        CHECK(room.size == c.room);
        pass.files.Misplaced() = {};
        const SRoomAtEnd afresh = MeasureRoomAtEnd(pass);
        CHECK(afresh.size == room.size);
        CHECK(afresh.limitingFile == room.limitingFile);
    }
}

TEST_CASE("a piece of the laid file that lies out of order where it would go has to make way like any other") {
    using namespace DefragVolumeSinglePassHelper;
    const struct {
        const char* name;
        Rig::SLayout layout;
        std::string result;
        std::set<std::wstring> moved;  // The file and the first virtual cluster of each move
    } cases[] = {
        // Each stretch of a's length that begins among the small files holds a's last piece in the wrong place, and
        // no free run outside takes that piece whole; the stretch at 20 holds only what the free runs take.
        {"a place where it would have to move is passed over",
         {.clusters = 42,
          .files = {{L"x.keep", {{0, 2}}},
                    {L"b", {{2, 1}}},
                    {L"c", {{3, 1}}},
                    {L"d", {{4, 1}}},
                    {L"g", {{5, 1}}},
                    {L"a", {{32, 5}, {6, 6}}},
                    {L"y.keep", {{16, 4}}},
                    {L"e1", {{20, 3}}},
                    {L"e2", {{23, 3}}},
                    {L"z.keep", {{31, 1}}}}},
         "20+11",
         {L"e1@0", L"e2@0", L"a@0"}},
        {"a place where it lies in order keeps it there",
         {.clusters = 40,
          .files =
              {{L"x.keep", {{0, 10}}}, {L"a", {{10, 6}, {25, 4}}}, {L"y.keep", {{20, 5}}}, {L"z.keep", {{31, 4}}}}},
         "10+10",
         {L"a@6"}},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.name});
        CTestDrive test(c.layout);
        CStatusReporter reporter(test.context, test.volume);
        SMoveContext context(*test.volume, reporter);
        SPassState pass(context, test.parameters);
        const auto& items = pass.collection.Items();
        const Item& a = *std::ranges::find(items, std::wstring_view{L"a"}, &Item::name);
        CHECK(LayWhereRoomCanBeMade(pass, a, 0) == S_OK);
        CHECK(test.drive.Describe(L"a") == c.result);
        std::set<std::wstring> moved;
        for (const Rig::SMove& move : test.drive.Moves())
            moved.insert(move.path + L"@" + std::to_wstring(move.vcn));
        CHECK(moved == c.moved);
    }
}

TEST_CASE(
    "after a place turns out to be taken by a piece that would not move, the next is sought with the room as it is") {
    using namespace DefragVolumeSinglePassHelper;
    // The three cheapest stretches of a's length hold f, whose move is refused; the stretch at 8 holds only i.
    CTestDrive test({.clusters = 24,
                     .files = {{L"x.keep", {{0, 1}}},
                               {L"g", {{1, 1}}},
                               {L"h", {{2, 1}}},
                               {L"f", {{3, 1}}},
                               {L"y.keep", {{7, 1}}},
                               {L"i", {{8, 3}}},
                               {L"z.keep", {{12, 1}}},
                               {L"a", {{13, 2}, {20, 2}}},
                               {L"w.keep", {{15, 5}}},
                               {L"v.keep", {{23, 1}}}}});
    test.drive.Fail({.call = Rig::ECall::Move, .nth = 1, .error = ERROR_ACCESS_DENIED});
    CStatusReporter reporter(test.context, test.volume);
    SMoveContext context(*test.volume, reporter);
    SPassState pass(context, test.parameters);
    const auto& items = pass.collection.Items();
    const Item& a = *std::ranges::find(items, std::wstring_view{L"a"}, &Item::name);
    CHECK(LayWhereRoomCanBeMade(pass, a, 0) == S_OK);
    CHECK(test.drive.Describe(L"a") == "8+4");
    CHECK(test.drive.Describe(L"f") == "3+1");
}

TEST_CASE("a file that finds room only once a file looked at after it is laid whole is looked at again") {
    using namespace DefragVolumeSinglePassHelper;
    const struct {
        const char* name;
        Rig::SLayout layout;
        std::map<std::wstring, std::string> result;
    } cases[] = {
        // The only stretch long enough for a holds c, and no free run takes c whole until b, laid whole, leaves four
        // free clusters where its last piece was.
        {"once",
         {.clusters = 25,
          .files = {{L"w.keep", {{0, 1}}},
                    {L"a", {{1, 3}, {9, 3}}},
                    {L"c", {{4, 4}}},
                    {L"x.keep", {{8, 1}}},
                    {L"y.keep", {{14, 1}}},
                    {L"b", {{15, 2}, {20, 2}}},
                    {L"z.keep", {{19, 1}}},
                    {L"v.keep", {{24, 1}}}}},
         {{L"a", "1+6"}, {L"b", "15+4"}, {L"c", "20+4"}}},
        // a waits for c to find room, which b leaves; b waits for d to find room, which e leaves.
        {"each in a round of its own",
         {.clusters = 40,
          .files = {{L"k0.keep", {{0, 1}}},
                    {L"a", {{1, 3}, {10, 3}}},
                    {L"c", {{4, 5}}},
                    {L"k1.keep", {{9, 1}}},
                    {L"k2.keep", {{15, 1}}},
                    {L"b", {{16, 3}, {24, 3}}},
                    {L"d", {{19, 4}}},
                    {L"k3.keep", {{23, 1}}},
                    {L"k4.keep", {{29, 1}}},
                    {L"e", {{30, 2}, {35, 2}}},
                    {L"k5.keep", {{34, 1}}},
                    {L"k6.keep", {{39, 1}}}}},
         {{L"a", "1+6"}, {L"b", "16+6"}, {L"c", "24+5"}, {L"d", "35+4"}, {L"e", "30+4"}}},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.name});
        CTestDrive test(c.layout);
        CStatusReporter reporter(test.context, test.volume);
        SMoveContext context(*test.volume, reporter);
        SPassState pass(context, test.parameters);
        CHECK(MakeWholeWhereRoomAllows(pass) == S_OK);
        for (const auto& [file, place] : c.result) {
            CAPTURE(file);
            CHECK(test.drive.Describe(file) == place);
        }
    }
}

TEST_CASE("on FAT and exFAT a folder's first cluster, which stays, is neither moved to fill a gap nor pushed aside") {
    const struct {
        const char* name;
        std::vector<Rig::SFileLayout> files;
        std::string fat, exFat;  // The exFAT bitmap and up-case table take the first free clusters.
    } cases[] = {
        {"the folder is laid where it begins, since the gap at 20 that it would fit is no place for it",
         {{L"x.keep", {{0, 10}}}, {L"b", {{20, 5}, {80, 5}}}, {L"y.keep", {{30, 10}}}, {L"dir\\", {{40, 2}, {60, 2}}}},
         "x.keep 0+10, b 10+10, y.keep 30+10, dir\\ 40+4",
         "x.keep 0+10, b 13+10, y.keep 30+10, dir\\ 40+4"},
        {"a file laid from the front finds the folder in its way",
         {{L"x.keep", {{0, 10}}}, {L"a", {{10, 5}, {50, 5}}}, {L"dir\\", {{15, 1}}}},
         "x.keep 0+10, a 16+10, dir\\ 15+1",
         "x.keep 0+10, a 19+10, dir\\ 15+1"},
    };
    for (const auto& c : cases) {
        for (const Rig::EFileSystem fileSystem : {Rig::EFileSystem::Fat, Rig::EFileSystem::ExFat}) {
            const bool isFat = fileSystem == Rig::EFileSystem::Fat;
            INFO(std::string{c.name}, std::string{isFat ? ", FAT" : ", exFAT"});
            CTestDrive test({.clusters = 100, .files = c.files, .fileSystem = fileSystem});
            const int64_t movesBefore = test.drive.Calls(Rig::ECall::Move);
            CHECK(test.Run(EMethod::SinglePass) == S_OK);
            CHECK(test.drive.Calls(Rig::ECall::Move) - movesBefore == static_cast<int64_t>(test.drive.Moves().size()));
            CHECK(test.Describe() == (isFat ? c.fat : c.exFat));
        }
    }
}

TEST_CASE("a file with a piece that can't move is made whole only where that piece already lies in place") {
    using namespace DefragVolumeSinglePassHelper;
    // The free run at 10 would take the folder whole, but FAT keeps its first cluster at 40.
    CTestDrive test({.clusters = 100,
                     .files = {{L"x.keep", {{0, 10}}},
                               {L"y.keep", {{13, 27}}},
                               {L"dir\\", {{40, 1}, {60, 2}}},
                               {L"e", {{41, 2}}},
                               {L"z.keep", {{43, 17}}}},
                     .fileSystem = Rig::EFileSystem::Fat});
    CStatusReporter reporter(test.context, test.volume);
    SMoveContext context(*test.volume, reporter);
    SPassState pass(context, test.parameters);
    const auto& items = pass.collection.Items();
    const Item& dir = *std::ranges::find(items, std::wstring_view{L"dir"}, &Item::name);
    const int64_t movesBefore = test.drive.Calls(Rig::ECall::Move);
    CHECK(LayWhereRoomCanBeMade(pass, dir, 0) == S_OK);
    CHECK(test.drive.Calls(Rig::ECall::Move) - movesBefore == static_cast<int64_t>(test.drive.Moves().size()));
    CHECK(test.drive.Describe(L"dir\\") == "40+3");
}
