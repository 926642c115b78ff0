#include "KorvaneGUI/shell/drive/page/DiskIconCtrl.h"

#include "KorvaneGUI/shell/controls/image/ImageFilters.h"
#include "KorvaneGUI/shell/controls/image/ShellIcons.h"

void CDiskIconCtrl::Create(HWND parent, const CRect& bounds) {
    CWindow::Create({L"Korvane_DiskIcon"},
                    {.parent = parent, .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, .bounds = bounds});
}

void CDiskIconCtrl::ShowDrive(wchar_t letter) {
    icon_ = letter ? LoadDriveIcon(letter, ClientRect().Size()) : IconHandle();
    Invalidate();
}

void CDiskIconCtrl::Paint(CDCRef dc) {
    const CRect client = ClientRect();
    dc.Fill(client, PageColor());
    if (icon_)
        ::DrawIconEx(dc, 0, 0, icon_.Get(), client.Width(), client.Height(), 0, nullptr, DI_NORMAL);
}
