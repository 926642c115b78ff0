#include "KorvaneGUI/filelists/view/FileColumns.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdint>
#include <iterator>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "WinKit/ui/Gdi.h"

namespace {

constexpr int kNoTitle = 0;

// In the order of EFileColumn.
constexpr struct {
    int titleId;
    int width;
    int format;
} kColumns[] = {
    {IDS_COLUMN_FILENAME, 180, LVCFMT_LEFT},  {kNoTitle, 28, LVCFMT_LEFT},
    {IDS_COLUMN_FRAGMENTS, 70, LVCFMT_RIGHT}, {IDS_COLUMN_FILE_SIZE, 70, LVCFMT_RIGHT},
    {IDS_COLUMN_PATH, 212, LVCFMT_LEFT},
};

constexpr EFileColumn kDisplayOrder[] = {EFileColumn::Check, EFileColumn::Name, EFileColumn::Fragments,
                                         EFileColumn::Size, EFileColumn::Folder};

std::wstring SizeText(int64_t size) {
    wchar_t text[MAX_PATH];
    return ::StrFormatKBSizeW(size, text, std::size(text)) ? text : FormatText(IDS_FORMAT_BYTES, size);
}

}  // namespace

void InsertFileColumns(CListViewRef list) {
    for (const auto& column : kColumns)
        list.AddColumn(LoadText(column.titleId), ScaleX(column.width), column.format);
    list.Send(LVM_SETCOLUMNORDERARRAY, std::size(kDisplayOrder), &kDisplayOrder);
}

void SetFileColumnTitles(CListViewRef list) {
    for (int index = 0; index < std::ssize(kColumns); ++index) {
        if (kColumns[index].titleId != kNoTitle)
            list.SetColumnTitle(index, LoadText(kColumns[index].titleId));
    }
}

std::wstring CellText(const IFragmentedFileInfo& record, EFileColumn column) {
    switch (column) {
    case EFileColumn::Name:
        return record.GetName();
    case EFileColumn::Fragments:
        return FormatText(IDS_FORMAT_FRAGMENTS, static_cast<int>(record.GetFragments()));
    case EFileColumn::Size:
        return SizeText(record.GetSize());
    case EFileColumn::Folder:
        return record.GetFolder();
    default:
        return {};
    }
}
