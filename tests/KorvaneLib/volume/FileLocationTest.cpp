#include "KorvaneLib/volume/files/FileLocation.h"

#include <algorithm>
#include <vector>

#include "KorvaneLib/volume/files/RetrievalPointers.h"

#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {

Rig::Runs Scattered(int count) {
    Rig::Runs runs;
    for (int i = 0; i < count; ++i)
        runs.push_back({1000 + 10 * i, 1 + i % 3});
    return runs;
}

// The runs of Scattered(20) as the file system would give them.
std::vector<SRetrievalPointers::SRun> FullBuffer() {
    std::vector<SRetrievalPointers::SRun> runs;
    int64_t vcn = 0;
    for (const Rig::SRun& run : Scattered(SRetrievalPointers::kCapacity))
        runs.push_back({vcn += run.count, run.lcn});
    return runs;
}

}  // namespace

TEST_CASE("a file's extents are read whatever their number, holes or the length of its path") {
    const std::wstring deep = std::wstring(200, L'd') + L"\\" + std::wstring(200, L'f');
    const Rig::SFileLayout files[] = {{L"empty"},
                                      {L"sparse", {{Rig::kHole, 16}, {100, 16}, {Rig::kHole, 32}, {50, 16}}},
                                      {L"many", Scattered(41)},
                                      {deep, {{7, 1}}}};
    const std::string expected[] = {"", "100+16/64 50+16", Rig::Describe(Scattered(41)), "7+1"};
    const Rig::CMemoryDrive drive(L'D', {.files = {std::begin(files), std::end(files)}});
    const auto volume = OpenVolume(L'D');

    ExtentList extents;
    for (size_t i = 0; i < std::size(files); ++i) {
        CHECK(GetFileLocationByPath(L"D:\\" + files[i].path, extents, *volume) == S_OK);
        CHECK(Describe(extents) == expected[i]);
    }
}

TEST_CASE("a name that Windows would trim is not taken for its neighbour's") {
    const Rig::CMemoryDrive drive(L'D', {.files = {{L"notes", {{10, 1}}}, {L"notes.", {{20, 2}}}}});
    FileHandle file;
    REQUIRE(OpenFileForDefrag(L"D:\\notes.", file) == S_OK);
    ExtentList extents;
    CHECK(GetFileLocation(file.Get(), extents, *OpenVolume(L'D')) == S_OK);
    CHECK(Describe(extents) == "20+2");
}

TEST_CASE("a failure half way is returned together with what was read") {
    const Rig::CMemoryDrive drive(L'D', {.files = {{L"many", Scattered(41)}}});
    const auto volume = OpenVolume(L'D');
    drive.Fail({Rig::ECall::RetrievalPointers, 2});
    ExtentList extents;
    CHECK(GetFileLocationByPath(L"D:\\many", extents, *volume) == HRESULT_FROM_WIN32(ERROR_IO_DEVICE));
    CHECK(Describe(extents) == Rig::Describe(Scattered(20)));
}

TEST_CASE("extents beyond the volume as it was opened are dropped") {
    const Rig::CMemoryDrive small(L'D', {.clusters = 100});
    const Rig::CMemoryDrive extended(L'E', {.files = {{L"a", {{98, 2}, {10, 1}, {200, 1}}}}});
    ExtentList extents;
    CHECK(GetFileLocationByPath(L"E:\\a", extents, *OpenVolume(L'D')) == S_OK);
    CHECK(Describe(extents) == "98+2 10+1");
}

TEST_CASE("a retrieval reply that makes no sense ends the reading, and never runs past its buffer or loops") {
    using Run = SRetrievalPointers::SRun;
    struct SReply {
        DWORD error;
        DWORD runCount;
        int64_t startingVcn;
        std::vector<Run> runs;
    };
    const struct {
        const char* name;
        std::vector<SReply> replies;
        HRESULT result;
        std::string runs;
        int64_t mostClusters = INT64_MAX;
    } cases[] = {
        {"two replies", {{ERROR_MORE_DATA, 1, 0, {{4, 100}}}, {0, 1, 4, {{6, 200}}}}, S_OK, "100+4 200+2"},
        {"a count beyond the buffer", {{0, 1000, 0, FullBuffer()}}, S_OK, Rig::Describe(Scattered(20))},
        {"more data without a run", {{ERROR_MORE_DATA, 0, 0, {}}}, HRESULT_FROM_WIN32(ERROR_MORE_DATA), ""},
        {"more data that brings nothing new",
         {{ERROR_MORE_DATA, 1, 0, {{4, 100}}}, {ERROR_MORE_DATA, 1, 0, {{4, 100}}}},
         HRESULT_FROM_WIN32(ERROR_MORE_DATA),
         "100+4 100+4"},
        {"a run that goes backwards", {{0, 2, 10, {{12, 5}, {11, 9}}}}, HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT), "5+2"},
        {"nothing allocated", {{ERROR_HANDLE_EOF, 0, 0, {}}}, S_OK, ""},
        // A chain that goes round, which a file system may follow for as long as it is asked.
        {"more clusters than the volume has",
         {{ERROR_MORE_DATA, 1, 0, {{4, 100}}},
          {ERROR_MORE_DATA, 1, 4, {{8, 100}}},
          {ERROR_MORE_DATA, 1, 8, {{12, 100}}}},
         HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT),
         "100+4 100+4",
         10},
        {"as many as it has", {{ERROR_MORE_DATA, 1, 0, {{4, 100}}}, {0, 1, 4, {{10, 100}}}}, S_OK, "100+4 100+6", 10},
        {"more holes than clusters can lie between",
         {{ERROR_MORE_DATA, 2, 0, {{1, 100}, {2, -1}}}, {ERROR_MORE_DATA, 2, 2, {{3, -1}, {4, -1}}}},
         HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT),
         "100+1 hole+1 hole+1",
         1},
    };
    for (const auto& c : cases) {
        INFO(std::string{c.name});
        size_t asked = 0;
        const auto query = [&](int64_t, SRetrievalPointers& reply) {
            REQUIRE(asked < c.replies.size());
            const SReply& given = c.replies[asked++];
            reply.runCount = given.runCount;
            reply.startingVcn = given.startingVcn;
            std::ranges::copy(given.runs, reply.runs.begin());
            return given.error;
        };
        Rig::Runs runs;
        const auto take = [&](int64_t, int64_t lcn, int64_t count) { runs.push_back({lcn, count}); };
        CHECK(ReadRetrievalPointers(query, take, c.mostClusters) == c.result);
        CHECK(Rig::Describe(runs) == c.runs);
        CHECK(asked == c.replies.size());
    }
}
