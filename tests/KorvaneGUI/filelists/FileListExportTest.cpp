#include "KorvaneGUI/filelists/FileListExport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "WinKit/Error.h"
#include "tests/support/Test.h"

namespace {

constexpr int64_t kGigabyte = int64_t{1} << 30;
const std::string kSeparator = std::string(75, '-') + "\r\n";

std::string Export(const FragmentedFiles& rows, const SVolumeProperties& volume) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / L"list.txt";
    std::ofstream(path) << std::string(2000, 'x');
    FileListReportWriter(path.wstring(), rows, volume).Write();
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

std::string Heading(const std::string& volumeLine, const std::string& totalsLine) {
    return kSeparator + volumeLine + "\r\n" + kSeparator + totalsLine + "\r\n" + kSeparator +
           "Filename\tFragments\tSize\tPath\t\r\n" + kSeparator;
}

}  // namespace

TEST_CASE("a report has the volume, the totals and the rows in their order, in the ANSI code page") {
    REQUIRE(::GetACP() == 1252);
    const FragmentedFiles rows{
        std::make_shared<CFragmentedFileInfo>(L"D:\\a\\100%s.avi", 5 * kGigabyte, 1200),
        std::make_shared<CFragmentedFileInfo>(L"D:\\é Ā я.txt", kGigabyte / 2, 1),
        std::make_shared<CFragmentedFileInfo>(L"D:\\a\\b", 0, 2, SRowFlags{.folderEntry = true}),
    };
    const SVolumeProperties volume{L'D', DRIVE_FIXED, L"NTFS", 200 * kGigabyte, 49 * kGigabyte + kGigabyte / 2, L"%2"};
    CHECK(Export(rows, volume) ==
          Heading("%2 (D:), NTFS, Capacity: 200.0 GB, Used: 150.5 GB (75%), Free: 49.5 GB (25%)",
                  "Total size: 5.5 GB, Fragmented Files (2), Total Fragments (1,203)") +
              "100%s.avi\t1200\t5368709120\tD:\\a\\\t\r\n"
              "\xE9 ? ?.txt\t1\t536870912\tD:\\\t\r\n"
              "[Folder Entry]\t2\t0\tD:\\a\\b\t\r\n");
}

TEST_CASE("a volume's figures stay sensible when it is full, has no size or reports more room than it has") {
    const struct {
        int64_t size, free;
        const char* figures;
    } cases[] = {
        {kGigabyte, 0, "Capacity: 1.0 GB, Used: 1.0 GB (100%), Free: 0.0 GB (0%)"},
        {0, 0, "Capacity: 0.0 GB, Used: 0.0 GB (0%), Free: 0.0 GB (0%)"},
        {kGigabyte, 2 * kGigabyte, "Capacity: 1.0 GB, Used: -1.0 GB (0%), Free: 2.0 GB (200%)"},
    };
    for (const auto& c : cases) {
        CHECK(Export({}, {L'E', DRIVE_FIXED, L"FAT32", c.size, c.free, {}}) ==
              Heading(std::string(" (E:), FAT32, ") + c.figures,
                      "Total size: 0.0 B, Fragmented Files (0), Total Fragments (0)"));
    }
}

TEST_CASE("a list of many writes loses and repeats no row") {
    FragmentedFiles rows;
    std::string lines;
    for (int number = 0; number < 10'000; ++number) {
        rows.push_back(std::make_shared<CFragmentedFileInfo>(L"D:\\file", number, 2));
        lines += "file\t2\t" + std::to_string(number) + "\tD:\\\t\r\n";
    }
    const std::string report = Export(rows, {.letter = L'D', .fileSystem = L"NTFS", .label = {}});
    CHECK((report.substr(report.rfind(kSeparator) + kSeparator.size()) == lines));
}

TEST_CASE("a report that can't be created says why") {
    try {
        FileListReportWriter(L"C:\\no such folder\\list.txt", {}, {});
        FAIL("nothing was thrown");
    } catch (const CAtlException& exception) {
        CHECK(exception.Result() == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    }
}
