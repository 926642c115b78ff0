#include <optional>
#include <string>

#include "KorvaneGUI/drivemap/model/DriveMapBlockHighlight.h"
#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/KorvaneGUI/drivemap/AnalyzedDrives.h"
#include "tests/KorvaneGUI/shell/Pumping.h"

namespace {

using Paths = std::vector<std::wstring>;

// In a map of six blocks these begin at the clusters 0, 17, 34, 50, 67 and 84.
const Rig::SLayout kLayout{
    .clusters = 100,
    .files = {{L"ends.txt", {{15, 2}}},
              {L"begins.txt", {{17, 1}}},
              {L"docs\\", {{1, 1}}},
              {L"docs\\returns.txt", {{2, 1}, {99, 1}, {4, 1}}, Rig::EMobility::Movable, 9000},
              {L"long.txt", {{33, 18}}}},
};

struct SInspectedDrives : CAnalyzedDrives {
    SInspectedDrives() : CAnalyzedDrives({kLayout, {.clusters = 4, .files = {{L"tiny.txt", {{3, 1}}}}}}) {
        inspector.Initialize(navigator);
        inspector.SetBlockCount(6);
        connections +=
            navigator->SelectedBlockFilesSignal.Connect([this](const FragmentedFiles& rows) { listed = rows; });
        connections += navigator->SelectedBlockClearedSignal.Connect([this] { listed = FragmentedFiles{}; });
    }

    int64_t Count(int block) {
        PumpUntil([&] { return inspector.GetBlockData(block).has_value(); });
        return *inspector.GetBlockData(block);
    }

    Paths Click(int block) {
        listed.reset();
        inspector.SelectBlock(block);
        PumpUntil([&] { return listed.has_value(); });
        Paths paths;
        for (const auto& row : *listed)
            paths.push_back(row->GetPath());
        std::ranges::sort(paths);
        return paths;
    }

    CDriveMapBlockHighlight inspector;
    std::optional<FragmentedFiles> listed;
    CConnections connections;
};

}  // namespace

TEST_CASE_FIXTURE(SInspectedDrives, "a block's count and its list are of the same files, each of them once") {
    const Paths blocks[] = {
        {L"D:\\docs", L"D:\\docs\\returns.txt", L"D:\\ends.txt"},
        {L"D:\\begins.txt", L"D:\\long.txt"},
        {L"D:\\long.txt"},
        {L"D:\\long.txt"},
        {},
        {L"D:\\docs\\returns.txt"},
        {},
    };
    for (int block = 0; block < std::ssize(blocks); ++block) {
        CAPTURE(block);
        CHECK(Count(block) == std::ssize(blocks[block]));
        CHECK(Click(block) == blocks[block]);
        CHECK(inspector.GetSelectedBlock() == (blocks[block].empty() ? kNoBlock : block));
    }

    navigator->SelectVolume(L'E');
    CHECK(Count(4) == 0);
    CHECK(Click(3) == Paths{L"E:\\tiny.txt"});
}

TEST_CASE_FIXTURE(SInspectedDrives, "listed rows describe their files, and outlast the analysis") {
    Count(0);
    Click(0);
    navigator->GetCurrentVolume()->ResetAnalysis();
    std::ranges::sort(*listed, {}, &IFragmentedFileInfo::GetPath);

    const IFragmentedFileInfo &folder = *listed->at(0), &file = *listed->at(1);
    CHECK(folder.GetName() == L"[Folder Entry]");
    CHECK(folder.GetFolder() == L"D:\\docs");
    CHECK(file.GetName() == L"returns.txt");
    CHECK(file.GetFolder() == L"D:\\docs\\");
    CHECK(file.GetSize() == 9000);
    CHECK(file.GetFragments() == 3);
}

TEST_CASE_FIXTURE(SInspectedDrives, "a click before the files have been counted selects nothing") {
    CHECK(Click(0).empty());
    CHECK(!inspector.GetBlockData(0));
    CHECK(Click(0).empty());
    CHECK(inspector.GetSelectedBlock() == kNoBlock);
}

TEST_CASE_FIXTURE(SInspectedDrives, "what changes the map ends the selection, and its files no longer arrive") {
    Count(0);
    inspector.SelectBlock(0);
    SUBCASE("another drive") {
        navigator->SelectVolume(L'E');
    }
    SUBCASE("another grid") {
        inspector.SetBlockCount(7);
    }
    SUBCASE("the list was closed") {
        navigator->SelectedBlocksPageClosedSignal();
    }
    CHECK(inspector.GetSelectedBlock() == kNoBlock);
    // Walks end in the order in which they were asked for.
    Count(0);
    CHECK(listed.value().empty());
}

TEST_CASE_FIXTURE(SInspectedDrives, "a task that holds the files turns the inspector off, and can't make it hang") {
    const auto volume = navigator->GetCurrentVolume();
    const CEvent locked{EReset::Manual}, resumed{EReset::Manual};
    navigator->ExecuteLongTask([&](_SExecutionContext&) {
        const std::lock_guard lock{volume->GetFileCollection()};
        locked.Set();
        resumed.Wait();
    });
    locked.Wait();
    // The window hasn't heard of the task yet, so this walk starts and waits for the files.
    CHECK(!inspector.GetBlockData(0));
    PumpUntil([&] { return !inspector.IsEnabled(); });

    SUBCASE("the task ends") {
        inspector.SetBlockCount(1);
        resumed.Set();
        CHECK(Count(0) == 5);
    }
    SUBCASE("the window closes") {
        inspector.Shutdown();
        resumed.Set();
    }
    navigator->Shutdown();
}

TEST_CASE("without a navigator the inspector counts nothing and clicks do nothing") {
    CDriveMapBlockHighlight inspector;
    inspector.Initialize(nullptr);
    inspector.SetBlockCount(6);
    CHECK(!inspector.IsEnabled());
    CHECK(inspector.GetBlockData(0) == std::nullopt);
    inspector.SelectBlock(0);
    CHECK(inspector.GetSelectedBlock() == -1);
}
