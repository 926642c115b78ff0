#include "KorvaneGUI/shell/drive/page/DriveUsageForm.h"

#include <algorithm>

#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/image/ImageFilters.h"
#include "KorvaneGUI/shell/drive/page/DrivePageLayout.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/Public/Common/text/Numbers.h"

namespace {

constexpr SSliceColors kUsedColors{{100, 100, 200, 255}, {50, 50, 150, 255}};
constexpr SSliceColors kFreeColors{{50, 50, 150, 10}, {0, 0, 0, 30}};
// The legend's boxes are tinted to look like the slices, whose faces lie over each other.
constexpr uint8_t kUsedBoxOpacity = 190;
constexpr uint8_t kFreeBoxOpacity = 17;

// Lengths are in dialog units.
constexpr int kPieDepth = 7;
constexpr int kGapAboveLegend = 6;
constexpr int kLineGap = 3;
constexpr int kGapAboveCapacity = 5;
constexpr int kBoxLeft = 2;
constexpr int kBoxSide = 8;
constexpr int kLabelLeft = 12;
constexpr int kLabelRight = 70;
constexpr int kExactLeft = 75;
constexpr int kExactRight = 121;
constexpr int kBytesWordLeft = 125;
constexpr int kBytesWordRight = 141;
constexpr int kShortRight = 168;
constexpr int kShortMargin = 3;

constexpr UINT kLabelFormat = DT_WORDBREAK | DT_NOPREFIX;
constexpr UINT kFigureFormat = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

int WidestWord(CDCRef dc, const std::wstring& text) {
    int widest = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(L' ', start), text.size());
        widest = std::max<int>(widest, dc.Measure(text.substr(start, end - start)).cx);
        start = end + 1;
    }
    return widest;
}

COLORREF BoxColor(SRgba slice, uint8_t opacity) {
    return BlendWithBackground(opacity, RGB(slice.red, slice.green, slice.blue));
}

}  // namespace

void CDriveUsageForm::Create(HWND parent) {
    CWindow::Create({L"Korvane_DriveUsage"},
                    {.parent = parent, .style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN});
    pie_.Create(handle_);
    SetDiskSpace(0, 0);
    connections_ += CLanguageManager::GetInstance().ConnectLanguageChanged([this] { LayOut(); });
}

void CDriveUsageForm::SetDiskSpace(int64_t total, int64_t free) {
    total_ = total;
    free_ = free;
    const COLORREF page = PageColor();
    pie_.SetChart({.usedAngle = GetUsedAngle(total, free),
                   .used = kUsedColors,
                   .free = kFreeColors,
                   .background = {GetRValue(page), GetGValue(page), GetBValue(page), UINT8_MAX},
                   .depth = static_cast<double>(units_.Y(kPieDepth))});
    Invalidate();
}

MessageResult CDriveUsageForm::OnMessage(const SMessage& message) {
    if (message.id == WM_SIZE)
        LayOut();
    else if (message.id == WM_DESTROY)
        connections_.Clear();
    return CBufferedWindow::OnMessage(message);
}

int CDriveUsageForm::GetLegendHeight() const {
    const CClientDC dc(handle_);
    const CSelection font(dc, DefaultGuiFont());
    const SLegendLine last = LayOutLegend(dc, 0).back();
    return last.top + last.height + units_.Y(kLineGap);
}

void CDriveUsageForm::LayOut() {
    const auto pie = PlacePie(ClientRect().Size(), GetLegendHeight(), units_);
    if (pie)
        pie_.Move(*pie);
    pie_.Show(pie.has_value());
    legendTop_ = pie ? pie->bottom : 0;
    Invalidate();
}

CDriveUsageForm::Legend CDriveUsageForm::LayOutLegend(CDCRef dc, int top) const {
    Legend legend{{{LoadText(IDS_USAGE_USED), total_ - free_, BoxColor(kUsedColors.fill, kUsedBoxOpacity)},
                   {LoadText(IDS_USAGE_FREE), free_, BoxColor(kFreeColors.fill, kFreeBoxOpacity)},
                   {LoadText(IDS_USAGE_CAPACITY), total_}}};
    top += units_.Y(kGapAboveLegend);
    for (SLegendLine& line : legend) {
        line.top = line.box ? top : top + units_.Y(kGapAboveCapacity);
        line.labelRight = LabelRect(0, 0).right;
        line.figureTop = line.top;
        // A narrow form keeps the figure whole: the label wraps before it, or, when even one of its words would run
        // into it, the figure goes below the label.
        int figureHeight = 0;
        if (!ShowsExactFigures()) {
            const CSize figure = dc.Measure(FormatByteSize(line.bytes, 1));
            const int labelEnd = ShortFigureRight() - figure.cx - units_.X(kShortMargin);
            const int narrowest = units_.X(kLabelLeft) + WidestWord(dc, line.label);
            line.labelRight = std::clamp(labelEnd, std::min(narrowest, line.labelRight), line.labelRight);
            if (labelEnd < narrowest)
                figureHeight = figure.cy;
        }
        line.labelHeight = dc.Measure(line.label, kLabelFormat, line.labelRight - units_.X(kLabelLeft)).cy;
        line.figureTop = line.top + (figureHeight > 0 ? line.labelHeight : 0);
        line.height = line.labelHeight + figureHeight;
        top = line.top + line.height + units_.Y(kLineGap);
    }
    return legend;
}

CRect CDriveUsageForm::LabelRect(int top, int height) const {
    return {units_.X(kLabelLeft), top, units_.X(kLabelRight), top + height};
}

bool CDriveUsageForm::ShowsExactFigures() const {
    return ClientRect().Width() > units_.X(kBytesWordRight);
}

int CDriveUsageForm::ShortFigureRight() const {
    return ShowsExactFigures() ? units_.X(kShortRight) : ClientRect().Width() - units_.X(kShortMargin);
}

void CDriveUsageForm::Paint(CDCRef dc) {
    dc.Fill(ClientRect(), PageColor());
    const CSelection font(dc, DefaultGuiFont());
    for (const SLegendLine& line : LayOutLegend(dc, legendTop_))
        DrawLine(dc, line);
}

void CDriveUsageForm::DrawLine(CDCRef dc, const SLegendLine& line) const {
    const int rise = (line.labelHeight - dc.Measure(line.label).cy) / 2;
    CRect label = LabelRect(line.top - rise, line.labelHeight);
    label.right = line.labelRight;
    dc.Write(line.label, label, kLabelFormat, ::GetSysColor(COLOR_WINDOWTEXT));
    DrawFigures(dc, line);
    if (line.box) {
        const CRect box{CPoint(units_.X(kBoxLeft), line.top - ScaleY(1)),
                        CSize(units_.X(kBoxSide), units_.X(kBoxSide))};
        dc.Fill(box, *line.box);
        dc.Frame(box, RGB(0, 0, 0));
    }
}

// Both the exact and the short figure where there is room, else the exact one, else the short one.
void CDriveUsageForm::DrawFigures(CDCRef dc, const SLegendLine& line) const {
    const int width = ClientRect().Width();
    const auto write = [&](const std::wstring& text, int left, int right, UINT alignment) {
        dc.Write(text, {left, line.figureTop, right, line.figureTop + line.labelHeight}, kFigureFormat | alignment,
                 ::GetSysColor(COLOR_WINDOWTEXT));
    };
    const bool exactFits = ShowsExactFigures();
    if (exactFits) {
        write(FormatByteSize(line.bytes, 0, EByteScale::Bytes, EUnitName::Hidden), units_.X(kExactLeft),
              units_.X(kExactRight), DT_RIGHT);
        write(LoadText(IDS_USAGE_BYTES), units_.X(kBytesWordLeft), width, DT_LEFT);
    }
    if (!exactFits || width > units_.X(kShortRight)) {
        const int right = ShortFigureRight();
        const std::wstring figure = FormatByteSize(line.bytes, 1);
        // Beside the exact figure, rather cut off at the edge than written over the label; alone, the label has
        // made room for it.
        const int labelEnd = units_.X(kLabelLeft) + dc.Measure(line.label, kLabelFormat, LabelRect(0, 0).Width()).cx;
        const int left = exactFits ? std::max<int>(right - dc.Measure(figure).cx, labelEnd + units_.X(kShortMargin))
                                   : right - dc.Measure(figure).cx;
        write(figure, left, right, DT_LEFT);
    }
}
