#include "KorvaneGUI/filelists/view/RowScrolling.h"

namespace {

int RowsToScroll(CListViewRef list, int request) {
    switch (request) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return -list.Send(LVM_GETCOUNTPERPAGE);
    case SB_PAGEDOWN:
        return list.Send(LVM_GETCOUNTPERPAGE);
    default:
        return 0;
    }
}

}  // namespace

bool ScrollByRows(CListViewRef list, int request) {
    const int rows = RowsToScroll(list, request);
    CRect firstRow{LVIR_BOUNDS, 0, 0, 0};
    if (rows == 0 || !list.Send(LVM_GETITEMRECT, 0, &firstRow))
        return false;
    list.Send(LVM_SCROLL, 0, rows * firstRow.Height());
    return true;
}
