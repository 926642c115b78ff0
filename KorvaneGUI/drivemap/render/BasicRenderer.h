#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "KorvaneGUI/drivemap/render/Blocks.h"
#include "KorvaneGUI/drivemap/render/ColorStorages.h"
#include "KorvaneGUI/drivemap/render/DataProviders.h"
#include "WinKit/ui/Geometry.h"

namespace GraphicalDriveMap {

// Lays the provider's blocks out as a grid, row by row. A cell is a block and the one-pixel gap right of it and below
// it. Points are relative to the top left corner of the map.
class CBasicRenderer {
public:
    static constexpr int kGap = 1;

    void SetDataProvider(std::shared_ptr<IDataProvider> provider) { provider_ = std::move(provider); }
    void SetBlockFactory(std::shared_ptr<IDriveMapBlockAbstractFactory> factory) { factory_ = std::move(factory); }
    void SetColorStorage(std::shared_ptr<IColorStorage> colors) { colors_ = std::move(colors); }
    void SetRect(const CRect& rect) { area_ = {CPoint(), rect.Size()}; }
    // The block at this point is framed.
    void SetHoverPoint(std::optional<CPoint> point) { hoverPoint_ = point; }

    void Render(HDC dc) const;
    // A text in place of the blocks.
    void RenderNotice(HDC dc, std::wstring_view text) const;

    int HitTest(CPoint point) const;
    int GetColumns() const;
    int GetRows() const;
    int GetCellWidth() const { return (factory_ ? factory_->GetWidth() : 0) + kGap; }
    int GetCellHeight() const { return (factory_ ? factory_->GetHeight() : 0) + kGap; }
    int GetDrawnWidth() const { return GetCellWidth() * GetColumns() + kGap; }
    int GetDrawnHeight() const { return GetCellHeight() * GetRows() + kGap; }

private:
    struct SCell {
        int column;
        int row;
    };

    SCell CellAt(CPoint point) const;
    CRect GapsAround(SCell first, int cells) const;
    void DrawBlocks(IGraphicsLibFacade& surface) const;
    void DrawRun(IGraphicsLibFacade& surface, const SBlockDisplayInfo& block, SCell first, int cells) const;
    void DrawHoverFrame(IGraphicsLibFacade& surface) const;

    CRect area_;
    std::shared_ptr<IDataProvider> provider_;
    std::shared_ptr<IDriveMapBlockAbstractFactory> factory_;
    std::shared_ptr<IColorStorage> colors_;
    std::optional<CPoint> hoverPoint_;
};

}  // namespace GraphicalDriveMap
