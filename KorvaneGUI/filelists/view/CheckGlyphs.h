#pragma once

#include "WinKit/ui/Gdi.h"
#include "WinKit/ui/controls/ListView.h"

// The system's check boxes, in a column of their own: a list view would put them before the first column's text.
class CCheckGlyphs {
public:
    void Attach(CListViewRef list, int column);

    void Draw(HDC dc, int row, bool checked) const;
    // The row whose glyph lies at a point of the list, or -1.
    int HitTestCheckGlyph(CPoint point) const;
    // The row whose cell of the glyphs' column lies at a point of the list, or -1.
    int HitTestCheckCell(CPoint point) const;

private:
    CRect GlyphRect(int row) const;

    CListViewRef list_;
    int column_ = 0;
    ImageListHandle images_;
};
