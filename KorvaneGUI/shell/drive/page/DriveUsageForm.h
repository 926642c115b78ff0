#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "KorvaneGUI/shell/controls/DialogUnits.h"
#include "KorvaneGUI/shell/controls/pie/TransparentPieChartCtrl.h"
#include "WinKit/Signal.h"
#include "WinKit/ui/BufferedWindow.h"

// A pie of used against free space, with the figures below it.
class CDriveUsageForm : public CBufferedWindow {
public:
    void Create(HWND parent);
    void SetDiskSpace(int64_t total, int64_t free);
    // What the legend takes below the pie.
    int GetLegendHeight() const;

private:
    struct SLegendLine {
        std::wstring label;
        int64_t bytes;
        std::optional<COLORREF> box;
        int top = 0;
        int labelHeight = 0;
        int labelRight = 0;
        int figureTop = 0;  // below the label when the two don't fit side by side
        int height = 0;
    };
    using Legend = std::array<SLegendLine, 3>;

    MessageResult OnMessage(const SMessage& message) override;
    void Paint(CDCRef dc) override;
    void LayOut();
    // The lines as they lie below the given height, in the selected font.
    Legend LayOutLegend(CDCRef dc, int top) const;
    CRect LabelRect(int top, int height) const;
    // Narrow, the form shows only the short figures, each right-aligned at this edge.
    bool ShowsExactFigures() const;
    int ShortFigureRight() const;
    void DrawLine(CDCRef dc, const SLegendLine& line) const;
    void DrawFigures(CDCRef dc, const SLegendLine& line) const;

    const SDialogUnits units_;
    int64_t total_ = 0;
    int64_t free_ = 0;
    int legendTop_ = 0;
    CTransparentPieChartCtrl pie_;
    CConnections connections_;
};
