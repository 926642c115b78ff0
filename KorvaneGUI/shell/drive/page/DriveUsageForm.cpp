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
    return last.top + last.labelHeight + units_.Y(kLineGap);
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
        line.labelHeight = dc.Measure(line.label, kLabelFormat, LabelRect(0, 0).Width()).cy;
        top = line.top + line.labelHeight + units_.Y(kLineGap);
    }
    return legend;
}

CRect CDriveUsageForm::LabelRect(int top, int height) const {
    return {units_.X(kLabelLeft), top, units_.X(kLabelRight), top + height};
}

void CDriveUsageForm::Paint(CDCRef dc) {
    dc.Fill(ClientRect(), PageColor());
    const CSelection font(dc, DefaultGuiFont());
    for (const SLegendLine& line : LayOutLegend(dc, legendTop_))
        DrawLine(dc, line);
}

void CDriveUsageForm::DrawLine(CDCRef dc, const SLegendLine& line) const {
    const int rise = (line.labelHeight - dc.Measure(line.label).cy) / 2;
    dc.Write(line.label, LabelRect(line.top - rise, line.labelHeight), kLabelFormat, ::GetSysColor(COLOR_WINDOWTEXT));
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
        dc.Write(text, {left, line.top, right, line.top + line.labelHeight}, kFigureFormat | alignment,
                 ::GetSysColor(COLOR_WINDOWTEXT));
    };
    const bool exactFits = width > units_.X(kBytesWordRight);
    if (exactFits) {
        write(FormatByteSize(line.bytes, 0, EByteScale::Bytes, EUnitName::Hidden), units_.X(kExactLeft),
              units_.X(kExactRight), DT_RIGHT);
        write(LoadText(IDS_USAGE_BYTES), units_.X(kBytesWordLeft), width, DT_LEFT);
    }
    if (!exactFits || width > units_.X(kShortRight)) {
        const int right = exactFits ? units_.X(kShortRight) : width - units_.X(kShortMargin);
        const std::wstring figure = FormatByteSize(line.bytes, 1);
        const int labelEnd = units_.X(kLabelLeft) + dc.Measure(line.label, kLabelFormat, LabelRect(0, 0).Width()).cx;
        // Rather cut off at the edge than written over the label.
        const int left = std::max<int>(right - dc.Measure(figure).cx, labelEnd + units_.X(kShortMargin));
        write(figure, left, right, DT_LEFT);
    }
}
