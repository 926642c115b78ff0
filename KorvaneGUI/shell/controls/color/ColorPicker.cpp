#include "KorvaneGUI/shell/controls/color/ColorPicker.h"

#include <algorithm>
#include <utility>

#include "WinKit/Error.h"

namespace {

FontHandle MakeMessageFont() {
    NONCLIENTMETRICSW metrics{sizeof metrics};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return MakeFont(metrics.lfMessageFont);
}

// Keeps the colours true on a screen of 256.
PaletteHandle MakePalette() {
    constexpr WORD kPaletteVersion = 0x300;
    struct {
        WORD version = kPaletteVersion;
        WORD count = kPaletteColors;
        PALETTEENTRY entries[kPaletteColors];
    } palette;
    std::ranges::transform(kColorPalette, palette.entries, [](const SNamedColor& entry) {
        return PALETTEENTRY{GetRValue(entry.color), GetGValue(entry.color), GetBValue(entry.color), 0};
    });
    return PaletteHandle{::CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette))};
}

CColorPickerLayout LayoutPopup(const SColorPickerItems& items, HFONT font) {
    const CClientDC dc(nullptr);
    const CSelection selection(dc, font);
    const CSize first = dc.Measure(items.automaticText), second = dc.Measure(items.moreColorsText);
    return {items,
            {std::max(first.cx, second.cx), std::max(first.cy, second.cy)},
            {::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE)},
            ScaleX(CColorPickerLayout::kCellSize)};
}

CRect WorkAreaOf(HWND window) {
    MONITORINFO monitor{sizeof monitor};
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// The menu colour with a touch of the highlight.
COLORREF CurrentItemColor() {
    const COLORREF menu = ::GetSysColor(COLOR_MENU), highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    const auto mix = [](int much, int little) { return (much * 207 + little * 48) / 256; };
    return RGB(mix(GetRValue(menu), GetRValue(highlight)), mix(GetGValue(menu), GetGValue(highlight)),
               mix(GetBValue(menu), GetBValue(highlight)));
}

}  // namespace

CColorPicker::CColorPicker(SColorPickerItems items, COLORREF currentColor)
    : items_(std::move(items)),
      font_(MakeMessageFont()),
      palette_(MakePalette()),
      layout_(LayoutPopup(items_, font_.Get())),
      currentItem_(items_.FindCurrentItem(currentColor)) {}

int CColorPicker::Run(CWindowRef button) {
    try {
        Open(button);
    } catch (const CAtlException&) {
        return kNoItem;
    }
    const int item = TrackInput();
    Destroy();
    return item;
}

void CColorPicker::Open(CWindowRef button) {
    const CRect bounds{layout_.Place(button.ScreenRect(), WorkAreaOf(button)), layout_.Size()};
    Create({L"ColorPicker", CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS, COLOR_MENU},
           {.parent = button.Parent(), .style = WS_POPUP, .bounds = bounds});
    AddTooltips();
    ::ShowWindow(handle_, SW_SHOWNA);
    Redraw();
}

void CColorPicker::AddTooltips() {
    toolTip_.Create(handle_);
    for (int item = 0; item < kPaletteColors; ++item)
        toolTip_.SetTool(item, layout_.GetCellRect(item), kColorPalette[item].name);
}

// The popup is never activated, so the keys are taken on their way to the button.
int CColorPicker::TrackInput() {
    ::SetCapture(handle_);
    bool accepted = false;
    MSG message;
    while (handle_ && ::GetCapture() == handle_) {
        if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        toolTip_.Send(TTM_RELAYEVENT, 0, &message);
        accepted = OnInput(message);
    }
    ::ReleaseCapture();
    return accepted ? hoverItem_ : kNoItem;
}

bool CColorPicker::OnInput(const MSG& message) {
    const auto itemUnderMouse = [&] { return layout_.HitTest(SMessage{.lParam = message.lParam}.Point()); };
    switch (message.message) {
    case WM_MOUSEMOVE:
        SetHoverItem(itemUnderMouse());
        return false;
    case WM_LBUTTONUP:
        SetHoverItem(itemUnderMouse());
        ::ReleaseCapture();
        return true;
    case WM_RBUTTONDOWN:
        ::ReleaseCapture();
        return false;
    case WM_KEYDOWN:
        return OnPopupKeyDown(static_cast<UINT>(message.wParam));
    case WM_KEYUP:
        return false;
    default:
        ::DispatchMessageW(&message);
        return false;
    }
}

bool CColorPicker::OnPopupKeyDown(UINT key) {
    const bool accepts = key == VK_RETURN || key == VK_SPACE;
    if (accepts || key == VK_ESCAPE)
        ::ReleaseCapture();
    else
        SetHoverItem(items_.AfterKey(hoverItem_, key));
    return accepts;
}

void CColorPicker::SetHoverItem(int item) {
    if (std::exchange(hoverItem_, item) != item)
        Invalidate();
}

MessageResult CColorPicker::OnMessage(const SMessage& message) {
    if (message.id == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    const bool othersPalette = message.id == WM_PALETTECHANGED && reinterpret_cast<HWND>(message.wParam) != handle_;
    if (othersPalette || message.id == WM_QUERYNEWPALETTE)
        Invalidate();
    return CBufferedWindow::OnMessage(message);
}

void CColorPicker::Paint(CDCRef dc) {
    const HPALETTE previous = ::SelectPalette(dc, palette_.Get(), FALSE);
    ::RealizePalette(dc);
    CRect client = ClientRect();
    dc.Fill(client, ::GetSysColor(COLOR_MENU));
    ::DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    for (int item = kAutomaticItem; item < kPaletteColors; ++item) {
        if (items_.Has(item))
            DrawCell(dc, item);
    }
    ::SelectPalette(dc, previous, FALSE);
}

void CColorPicker::DrawCell(CDCRef dc, int item) const {
    const bool isColor = item >= 0;
    const bool hover = item == hoverItem_;
    const int margin = isColor ? 0 : CColorPickerLayout::kTextMargin;
    const CRect cell = CRect(layout_.GetCellRect(item)).Inflated(-margin, -margin);
    if (hover || item == currentItem_) {
        dc.Fill(cell, hover ? ::GetSysColor(COLOR_HIGHLIGHT) : CurrentItemColor());
        dc.Frame(cell, ::GetSysColor(COLOR_HIGHLIGHT));
    }
    if (isColor) {
        const CRect swatch = cell.Inflated(-CColorPickerLayout::kCellBorder, -CColorPickerLayout::kCellBorder);
        dc.Fill(swatch, kColorPalette[item].color);
        dc.Frame(swatch, ::GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    const CSelection font(dc, font_.Get());
    dc.Write(item == kAutomaticItem ? items_.automaticText : items_.moreColorsText, cell,
             DT_CENTER | DT_VCENTER | DT_SINGLELINE, ::GetSysColor(hover ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
}
