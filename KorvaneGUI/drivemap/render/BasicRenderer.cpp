#include "KorvaneGUI/drivemap/render/BasicRenderer.h"

#include <algorithm>

#include "KorvaneGUI/drivemap/render/AggGraphicsLib.h"
#include "WinKit/ui/DeviceContext.h"

namespace GraphicalDriveMap {

namespace {

// The grid begins inside the map's one-pixel border.
constexpr int kBorder = 1;
constexpr COLORREF kFrameColor = RGB(0, 0, 0);

// Quiet beside the blocks, yet plain to read on the map's light grey.
constexpr COLORREF kNoticeColor = RGB(140, 140, 140);
constexpr int kNoticePoints = 30;
constexpr int kPointsPerInch = 72;

}  // namespace

void CBasicRenderer::Render(HDC dc) const {
    if (!provider_ || !colors_ || GetColumns() == 0 || GetRows() == 0)
        return;
    CAggGraphicsLib surface{dc, area_.Size()};
    DrawBlocks(surface);
    DrawHoverFrame(surface);
    surface.Flush();
}

void CBasicRenderer::RenderNotice(HDC dc, std::wstring_view text) const {
    const FontHandle font = MakeFont({
        .lfHeight = -kNoticePoints * ::GetDeviceCaps(dc, LOGPIXELSY) / kPointsPerInch,
        .lfWeight = FW_BOLD,
        .lfCharSet = DEFAULT_CHARSET,
        .lfFaceName = L"Tahoma",
    });
    const CSelection selection{dc, font.Get()};
    CDCRef(dc).Write(text, area_, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP, kNoticeColor);
}

int CBasicRenderer::HitTest(CPoint point) const {
    const SCell cell = CellAt(point);
    const bool inGrid = CRect(0, 0, GetColumns(), GetRows()).Contains({cell.column, cell.row});
    return inGrid ? cell.row * GetColumns() + cell.column : kNoBlock;
}

int CBasicRenderer::GetColumns() const {
    return factory_ ? std::max(area_.Width() - kBorder, 0) / GetCellWidth() : 0;
}

int CBasicRenderer::GetRows() const {
    return factory_ ? std::max(area_.Height() - 2 * kBorder, 0) / GetCellHeight() : 0;
}

// The division rounds towards zero, which gives the top and left border to the cells next to it.
CBasicRenderer::SCell CBasicRenderer::CellAt(CPoint point) const {
    return {static_cast<int>(point.x - kBorder) / GetCellWidth(),
            static_cast<int>(point.y - kBorder) / GetCellHeight()};
}

// The four lines of gap that enclose some cells of one row.
CRect CBasicRenderer::GapsAround(SCell first, int cells) const {
    return {CPoint(kBorder + GetCellWidth() * first.column, kBorder + GetCellHeight() * first.row),
            CSize(GetCellWidth() * cells, GetCellHeight())};
}

void CBasicRenderer::DrawBlocks(IGraphicsLibFacade& surface) const {
    const int columns = GetColumns();
    int position = 0;
    for (const SBlockDisplayInfo& block : provider_->GetBlocks()) {
        // A bar that is longer than the rest of its row goes on in the next.
        for (const int end = position + block.count; position < end;) {
            const SCell first{position % columns, position / columns};
            const int cells = std::min(end - position, columns - first.column);
            DrawRun(surface, block, first, cells);
            position += cells;
        }
    }
}

void CBasicRenderer::DrawRun(IGraphicsLibFacade& surface, const SBlockDisplayInfo& block, SCell first,
                             int cells) const {
    const CRect gaps = GapsAround(first, cells);
    if (block.legendMatch)
        surface.Bar(gaps.left, gaps.top, gaps.right, gaps.bottom, kFrameColor);
    factory_->CreateBlock(gaps.Width() - kGap, colors_->GetColor(block))
        ->Draw(gaps.left + kGap, gaps.top + kGap, surface);
}

void CBasicRenderer::DrawHoverFrame(IGraphicsLibFacade& surface) const {
    if (!hoverPoint_ || !area_.Contains(*hoverPoint_))
        return;
    const CRect gaps = GapsAround(CellAt(*hoverPoint_), 1);
    surface.HLine(gaps.left, gaps.top, gaps.right, kFrameColor);
    surface.HLine(gaps.left, gaps.bottom, gaps.right, kFrameColor);
    surface.VLine(gaps.left, gaps.top, gaps.bottom, kFrameColor);
    surface.VLine(gaps.right, gaps.top, gaps.bottom, kFrameColor);
}

}  // namespace GraphicalDriveMap
