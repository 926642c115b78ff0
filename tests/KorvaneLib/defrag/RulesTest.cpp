#include "KorvaneLib/defrag/FileCategory.h"
#include "KorvaneLib/defrag/MftZone.h"
#include "KorvaneLib/defrag/rules/FileMarks.h"
#include "KorvaneLib/defrag/rules/FileRules.h"
#include "tests/KorvaneLib/defrag/TestDrive.h"
#include "tests/support/Test.h"

TEST_CASE("the files that boot code finds by their place are unmovable, wherever their names occur") {
    for (const wchar_t* path : {L"C:\\Pagefile.sys", L"D:\\backup\\memory.dmp.old", L"E:\\Safeboot.rsv",
                                L"F:\\BOOTWIZ.SYS", L"C:\\x\\bootwiz\\y"})
        CHECK(CCommon::IsUnmovableFile(path));
    for (const wchar_t* path : {L"C:\\sub\\bootwiz.sys", L"C:\\pagefile.txt", L""})
        CHECK_FALSE(CCommon::IsUnmovableFile(path));
}

TEST_CASE("an exclusion rule covers what it names, and sub-folders only when it recurses") {
    const Rig::CMemoryDrive drive(L'D', {.files = {{L"data\\sub\\b.txt"}}});
    const struct {
        const wchar_t *rule, *path;
        bool excluded;
    } cases[] = {
        {L"PATH|N|D:\\data\\|*", L"D:\\data\\a.txt", true},     {L"PATH|N|D:\\data|*", L"D:\\data\\a.txt", true},
        {L"PATH|N|D:\\data|*", L"D:\\data\\sub", false},        {L"PATH|N|D:\\data|*", L"D:\\data\\sub\\b.txt", false},
        {L"PATH|N|d:\\DATA|*", L"D:\\data\\sub\\b.txt", false}, {L"PATH|R|D:\\data|*", L"D:\\data\\sub\\b.txt", true},
        {L"PATH|R|D:\\data|*", L"D:\\database\\a.txt", false},  {L"PATH|R|D:\\data|*.tmp", L"D:\\data\\a.txt", false},
        {L"TYPE|*.zip|*.rar", L"D:\\x\\y.RAR", true},           {L"FILE|D:\\a?.txt", L"D:\\ab.txt", true},
        {L"FILE|D:\\a.txt", L"D:\\a.txt.old", false},
    };
    for (const auto& c : cases) {
        INFO(std::wstring{c.rule}, " on ", std::wstring{c.path});
        // A rule that can't be matched comes first, and must not keep the next one from being tried.
        SAdditionalDefragParameters parameters{.excludedTypes = {{.kind = SExcludedType::EKind::File}, {}}};
        REQUIRE(SExcludedType::Parse(c.rule, parameters.excludedTypes.back()));
        CHECK(CDefragmentation::IsFileExcluded(c.path, parameters) == c.excluded);
    }
}

TEST_CASE("a file is large by the general size, or by that of the first type it matches") {
    constexpr int64_t kMB = 256;
    const CTestDrive test(
        {20 * kMB,
         {{L"2.zip", {{0, 2 * kMB}}}, {L"1.zip", {{3 * kMB, 2 * kMB - 1}}}, {L"4.avi", {{9 * kMB, 4 * kMB}}}}});
    const struct {
        SAdditionalDefragParameters parameters;
        std::wstring large;
    } cases[] = {
        {{.largeFileMinSizeMB = 2}, L"2.zip4.avi"},
        {{.largeFileMinSizeMB = 2, .selectedTypesOnly = true, .largeFileTypes = {{L"*.zip", 9}}}, L"2.zip"},
        {{.largeFileMinSizeMB = 9, .selectedTypesOnly = true, .perTypeSizes = true, .largeFileTypes = {{L"*.zip", -1}}},
         L"2.zip1.zip"},
        {{.selectedTypesOnly = true, .perTypeSizes = true, .largeFileTypes = {{L"*.*", 3}, {L"*.zip", 1}}}, L"4.avi"},
    };
    for (auto c : cases) {
        c.parameters.mode = EDefragMode::LargeFilesToEnd;
        const CFileMarks marks(*test.volume, c.parameters);
        std::wstring large;
        for (const auto& fragment : test.volume->GetFileCollection().ByLcn())
            large += marks.IsLarge(*fragment.owner) ? fragment.owner->name : L"";
        CHECK(large == c.large);
    }
}

TEST_CASE("categories are paired with their masks") {
    CHECK(ParseFileCategories(L"", L"*.a").empty());
    CHECK(ParseFileCategories(L"Movie files;1||Images;01|Blank;1|Bare", L"*.avi | *.mkv<<*.iso< ") ==
          std::vector<FileCategory>{{L"Movie files", L"*.avi|*.mkv", true},
                                    {L"Images", L"*.iso", false},
                                    {L"Blank", L"*.*", true},
                                    {L"Bare", L"*.*", false}});
}

TEST_CASE("the MFT zone is known only for an open volume") {
    const CTestDrive test({.mftZone = {100, 50}});
    SClusterRange zone;
    CHECK(GetVolumeMftZone(std::make_shared<CVolume>(SVolumeProperties{L'D'}), zone) == HRESULT(0x800703EB));
    CHECK(GetVolumeMftZone(test.volume, zone) == S_OK);
    CHECK(zone == SClusterRange{100, 150});
}
