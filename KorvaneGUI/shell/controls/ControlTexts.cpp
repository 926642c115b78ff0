#include "KorvaneGUI/shell/controls/ControlTexts.h"

#include <algorithm>

#include "KorvaneLib/Public/Common/Exceptions.h"
#include "KorvaneLib/Public/Common/text/Numbers.h"
#include "WinKit/Text.h"
#include "WinKit/ui/DeviceContext.h"

namespace {

constexpr int kCheckBoxWidth = 10;
constexpr int kNeighborGap = 5;

CSize MeasureIn(HFONT font, CWindowRef window) {
    const CClientDC dc(window);
    const CSelection selection(dc, font);
    return dc.Measure(window.Text(), DT_LEFT);
}

bool IsCheckBox(CWindowRef control) {
    const DWORD type = control.Style() & BS_TYPEMASK;
    return EqualsNoCase(control.ClassName(), L"button") && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
}

}  // namespace

CSize MeasureWindowText(CWindowRef window) {
    return MeasureIn(DefaultGuiFont(), window);
}

void SetWindowTextAndFit(CWindowRef control, CWindowRef neighbor, const std::wstring& text, SFitOptions options) {
    if (!control.Exists() || !neighbor.Exists())
        return;
    control.SetText(text);
    const CSize textSize = MeasureWindowText(control);
    const int width = textSize.cx + ScaleX(IsCheckBox(control) ? kCheckBoxWidth : 0) + ScaleX(options.extraWidth);
    const int gap = ScaleX(kNeighborGap) + ScaleX(options.neighborOffset);
    control.Resize({width + std::min(gap, 0), textSize.cy + ScaleY(1)});
    neighbor.MoveTo({control.Bounds().left + width + gap, neighbor.Bounds().top});
}

void SetPaddedWindowTextAndFit(CWindowRef control, const std::wstring& text, int leadingSpaces, int trailingSpaces) {
    control.SetText(std::wstring(leadingSpaces, L' ') + text + std::wstring(trailingSpaces, L' '));
    control.Resize(MeasureIn(control.Font(), control));
}

int GetWindowTextAsInt(CWindowRef control, const std::wstring& message, const std::wstring& caption) {
    try {
        return StringToInt(control.Text());
    } catch (const Exceptions::ValueOutOfRangeException<int>& outOfRange) {
        const int value = outOfRange.Value() > 0 ? outOfRange.Value() - 1 : outOfRange.Value() + 1;
        control.SetText(std::to_wstring(value));
        ::MessageBoxW(nullptr, message.c_str(), caption.c_str(), MB_OK);
        return value;
    }
}

std::wstring ReplaceNewlinesWithNul(std::wstring text) {
    std::ranges::replace(text, L'\n', L'\0');
    return text;
}
