#include <cstring>

#include "shredder/vrd/Failure.h"
#include "shredder/vrd/LiteralPath.h"
#include "shredder/vrd/ShredJob.h"
#include "shredder/vrd/Streams.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

using namespace std::literals;

namespace {

std::vector<std::byte> StreamRecord(std::wstring_view name, uint64_t size, uint32_t nextOffset) {
    const uint64_t header[] = {uint64_t{2 * name.size()} << 32 | nextOffset, size, 0};
    std::vector<std::byte> record(std::max<size_t>(nextOffset, sizeof header + 2 * name.size()));
    std::memcpy(record.data(), header, sizeof header);
    std::memcpy(record.data() + sizeof header, name.data(), 2 * name.size());
    return record;
}

}  // namespace

TEST_CASE("a path is taken literally, and refused when it could mean something else") {
    const struct {
        const wchar_t* path;
        std::wstring meaning;
    } cases[] = {
        {LR"(D:\a.\b )", LR"(\\?\D:\a.\b )"},
        {L"x/./y/../nul", LR"(\\?\C:\here\x\nul)"},
        {LR"(\top\)", LR"(\\?\C:\top)"},
        {LR"(\\?\D:\a)", LR"(\\?\D:\a)"},
        {LR"(D:\)", LR"(\\?\D: (root))"},
        {L"..", LR"(\\?\C: (root))"},
        {LR"(\\server\share\)", LR"(\\?\UNC\server\share (root))"},
        {LR"(\\?\UNC\server\share\a)", LR"(\\?\UNC\server\share\a)"},
        {L""},
        {L"D:"},
        {L"D:a"},
        {L"*.txt"},
        {L"a:stream"},
        {LR"(D:\a:stream)"},
        {LR"(D:\..)"},
        {LR"(\\server)"},
        {LR"(\\.\D:)"},
        {LR"(\\?\D:)"},
        {LR"(\\.\PhysicalDrive0)"},
        {LR"(\\?\PhysicalDrive0)"},
    };
    for (const auto& c : cases) {
        CAPTURE(std::wstring(c.path));
        const auto path = SLiteralPath::Resolve(c.path, LR"(C:\here)");
        CHECK((path ? path->text + (path->isRoot ? L" (root)"s : L""s) : L""s) == c.meaning);
    }
}

TEST_CASE("the named streams are told from the main one") {
    std::vector<std::byte> records = StreamRecord(L"::$DATA", 10, 40);
    std::ranges::copy(StreamRecord(L":notes:$DATA", 5'000'000'000, 0), std::back_inserter(records));
    const std::vector<SNamedStream> streams = ParseNamedStreams(records);
    REQUIRE(streams.size() == 1);
    CHECK(streams[0].suffix == L":notes:$DATA"s);
    CHECK(streams[0].size == 5'000'000'000);

    records.pop_back();
    CHECK_THROWS_AS(ParseNamedStreams(records), SFailure);
}

TEST_CASE("a file that cannot be overwritten in place is an error") {
    const Rig::CMemoryDrive drive(L'M', {.files = {{.path = L"compressed", .attributes = FILE_ATTRIBUTE_COMPRESSED},
                                                   {.path = L"encrypted", .attributes = FILE_ATTRIBUTE_ENCRYPTED},
                                                   {.path = L"sparse", .attributes = FILE_ATTRIBUTE_SPARSE_FILE}}});
    const std::wstring errors = CShredJob(*SLiteralPath::Resolve(L"M:\\", {}), 1).Run();
    for (const std::wstring name : {L"compressed", L"encrypted", L"sparse"})
        CHECK(errors.find(L"Error: M:\\" + name + L": It is " + name) != errors.npos);
}
