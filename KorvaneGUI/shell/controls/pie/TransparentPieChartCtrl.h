#pragma once

#include "KorvaneGUI/shell/controls/pie/PieChart.h"
#include "WinKit/ui/BufferedWindow.h"

class CTransparentPieChartCtrl : public CBufferedWindow {
public:
    void Create(HWND parent) {
        CWindow::Create({L"Korvane_PieChart"},
                        {.parent = parent, .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN});
    }

    void SetChart(const SPieChart& chart) {
        chart_ = chart;
        Invalidate();
    }

private:
    void Paint(CDCRef dc) override {
        ATLX::CImage image;
        if (!image.Create(ClientRect().Width(), ClientRect().Height()))
            return;
        DrawPieChart(chart_, image);
        image.Draw(dc, {});
    }

    SPieChart chart_;
};
