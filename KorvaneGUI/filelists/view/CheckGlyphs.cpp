#include "KorvaneGUI/filelists/view/CheckGlyphs.h"

#include <algorithm>

namespace {

constexpr int kIndent = 4;
constexpr int kRowHeight = 16;

}  // namespace

void CCheckGlyphs::Attach(CListViewRef list, int column) {
    list_ = list;
    column_ = column;
    list.AddExtendedStyle(LVS_EX_CHECKBOXES);
    images_.Reset(::ImageList_Duplicate(reinterpret_cast<HIMAGELIST>(list.Send(LVM_GETIMAGELIST, LVSIL_STATE))));
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, 0);
    // Images that never show, and only keep the rows high enough. The list destroys them.
    list.Send(LVM_SETIMAGELIST, LVSIL_STATE, ::ImageList_Create(1, ScaleY(kRowHeight), ILC_COLOR, 0, 1));
}

CRect CCheckGlyphs::GlyphRect(int row) const {
    int width = 0;
    int height = 0;
    ::ImageList_GetIconSize(images_.Get(), &width, &height);
    return {list_.CellRect(row, column_).Offset(ScaleX(kIndent), 0).TopLeft(), CSize(width, height)};
}

void CCheckGlyphs::Draw(HDC dc, int row, bool checked) const {
    const CRect glyph = GlyphRect(row);
    // As it is also in a selected row, where the highlight would hatch it over.
    ::ImageList_Draw(images_.Get(), checked ? 1 : 0, dc, glyph.left, glyph.top, ILD_NORMAL);
}

int CCheckGlyphs::HitTestCheckGlyph(CPoint point) const {
    const int row = HitTestCheckCell(point);
    // The column may be narrower than its glyph.
    return row >= 0 && GlyphRect(row).Contains(point) ? row : -1;
}

int CCheckGlyphs::HitTestCheckCell(CPoint point) const {
    const int top = list_.Send(LVM_GETTOPINDEX);
    const int end = std::min<int>(list_.RowCount(), top + list_.Send(LVM_GETCOUNTPERPAGE) + 1);
    for (int row = top; row < end; ++row) {
        if (list_.CellRect(row, column_).Contains(point))
            return row;
    }
    return -1;
}
