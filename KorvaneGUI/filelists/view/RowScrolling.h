#pragma once

#include "WinKit/ui/controls/ListView.h"

// Answers WM_VSCROLL by whole rows: the smooth scrolling of Windows XP leaves stray grid lines behind. Returns false
// for a request that is the control's to answer.
bool ScrollByRows(CListViewRef list, int request);
