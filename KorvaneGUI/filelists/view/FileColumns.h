#pragma once

#include <string>

#include "KorvaneGUI/filelists/view/RecordOrder.h"
#include "WinKit/ui/controls/ListView.h"

void InsertFileColumns(CListViewRef list);
// In the current language.
void SetFileColumnTitles(CListViewRef list);

std::wstring CellText(const IFragmentedFileInfo& record, EFileColumn column);
