#include "KorvaneGUI/filelists/FileListExport.h"

#include <windows.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/drive/list/DriveListTexts.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/Public/Common/text/Numbers.h"
#include "KorvaneLib/res/StringIds.h"
#include "WinKit/Error.h"
#include "WinKit/Module.h"
#include "WinKit/Text.h"

namespace {

constexpr size_t kSeparatorLength = 75;
constexpr size_t kCharactersPerWrite = 64 * 1024;

std::wstring LoadUntranslatedText(UINT id) {
    return LoadStringResource(::GetModuleHandleW(nullptr), id);
}

std::wstring FormatCount(int64_t count) {
    return FormatByteSize(count, 0, EByteScale::Bytes, EUnitName::Hidden);
}

// Many times faster than Format, which counts with two numbers in each of a million rows.
std::wstring PlainDigits(uint64_t number) {
    char digits[std::numeric_limits<uint64_t>::digits10 + 1];
    return {digits, std::to_chars(digits, std::end(digits), number).ptr};
}

// A look-alike in place of a missing character would name another file. UTF-8 misses none, and refuses the flag.
std::string NarrowWithoutLookAlikes(std::wstring_view text) {
    constexpr size_t kMostBytesPerCharacter = 4;
    const DWORD flags = ::GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    std::string bytes(text.size() * kMostBytesPerCharacter, '\0');
    bytes.resize(::WideCharToMultiByte(CP_ACP, flags, text.data(), static_cast<int>(text.size()), bytes.data(),
                                       static_cast<int>(bytes.size()), nullptr, nullptr));
    ThrowLastErrorIf(bytes.empty() && !text.empty());
    return bytes;
}

}  // namespace

FileListReportWriter::FileListReportWriter(const std::wstring& path, FragmentedFiles rows, SVolumeProperties volume)
    : rows_(std::move(rows)),
      volume_(std::move(volume)),
      file_(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr)) {
    ThrowLastErrorIf(!file_);
}

void FileListReportWriter::Write() {
    WriteSeparator();
    WriteVolumeLine();
    WriteSeparator();
    WriteTotalsLine();
    WriteSeparator();
    WriteHeader();
    WriteSeparator();
    WriteRows();
    Flush();
}

void FileListReportWriter::WriteSeparator() {
    WriteText(std::wstring(kSeparatorLength, L'-'));
    EndLine();
}

void FileListReportWriter::WriteVolumeLine() {
    const auto space = [&](UINT labelId, UINT formatId, int64_t bytes) {
        return L", " + LoadText(labelId) + L' ' + GetSpaceText(formatId, bytes, volume_.size);
    };
    WriteText(ExpandInserts(LoadText(IDS_VOLUME_DISPLAY_NAME), {volume_.label, std::wstring{volume_.letter}}));
    WriteText(L", " + volume_.fileSystem);
    WriteText(space(IDS_REPORT_CAPACITY, IDS_CAPACITY_FORMAT, volume_.size));
    WriteText(space(IDS_REPORT_USED, IDS_USED_SPACE_FORMAT, volume_.size - volume_.freeBytes));
    WriteText(space(IDS_REPORT_FREE, IDS_FREE_SPACE_FORMAT, volume_.freeBytes));
    EndLine();
}

void FileListReportWriter::WriteTotalsLine() {
    int64_t size = 0;
    int64_t fragments = 0;
    int64_t fragmentedFiles = 0;
    for (const auto& row : rows_) {
        const int64_t pieces = row->GetFragments();
        size += row->GetSize();
        fragments += pieces;
        fragmentedFiles += pieces > 1;
    }
    WriteText(Format(L"%s %s, %s (%s), %s (%s)", LoadUntranslatedText(IDS_REPORT_TOTAL_SIZE), FormatByteSize(size, 1),
                     LoadText(IDS_FRAGMENTED_FILES), FormatCount(fragmentedFiles),
                     LoadUntranslatedText(IDS_TOTAL_FRAGMENTS), FormatCount(fragments)));
    EndLine();
}

void FileListReportWriter::WriteHeader() {
    for (const wchar_t* column : {L"Filename", L"Fragments", L"Size", L"Path"})
        WriteField(column);
    EndLine();
}

void FileListReportWriter::WriteRows() {
    for (const auto& row : rows_) {
        WriteField(row->GetName());
        WriteField(PlainDigits(row->GetFragments()));
        WriteField(PlainDigits(row->GetSize()));
        WriteField(row->GetFolder());
        EndLine();
    }
}

void FileListReportWriter::WriteText(std::wstring_view text) {
    unwritten_ += text;
}

void FileListReportWriter::WriteField(std::wstring_view text) {
    WriteText(text);
    WriteText(L"\t");
}

void FileListReportWriter::EndLine() {
    WriteText(L"\r\n");
    if (unwritten_.size() >= kCharactersPerWrite)
        Flush();
}

void FileListReportWriter::Flush() {
    const std::string bytes = NarrowWithoutLookAlikes(unwritten_);
    DWORD written = 0;
    ThrowLastErrorIf(!::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ThrowIf(written != bytes.size(), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    unwritten_.clear();
}
