#include "shredder/forms/Form.h"

#include <uxtheme.h>

#include "WinKit/ui/Gdi.h"
#include "shredder/res/ResourceIds.h"

CWindowRef TForm::Add(const SControlKind& kind, int id, const SPlacement& place, const std::wstring& text) {
    const CRect bounds{ScaleX(place.left), ScaleY(place.top), ScaleX(place.left + place.width),
                       ScaleY(place.top + place.height)};
    const CWindowRef control = CreateControl(kind.className, {.parent = handle_,
                                                              .style = WS_CHILD | WS_VISIBLE | kind.style,
                                                              .exStyle = kind.exStyle,
                                                              .bounds = bounds,
                                                              .id = id,
                                                              .text = text});
    Anchor(id, place.anchor);
    return control;
}

int TForm::ShowMessage(const std::wstring& text, EText caption, UINT type) const {
    return ::MessageBoxW(TopLevel(), text.c_str(), GetPlainLangText(caption).c_str(), type);
}

void TForm::OnInitDialog() {
    CRect frame{0, 0, ScaleX(clientSize_.cx), ScaleY(clientSize_.cy)};
    ::AdjustWindowRectEx(&frame, Style(), FALSE, ExStyle());
    SetMinimumSize(frame.Size());
    Resize(frame.Size());
    if (!(Style() & WS_CHILD))
        CenterOver(::GetWindow(handle_, GW_OWNER));
    FormCreate();
}

TTabSheet::TTabSheet(CSize clientSize) : TForm(IDD_TAB_SHEET, clientSize) {}

void TTabSheet::Create(HWND parent) {
    TForm::Create(parent);
    ::EnableThemeDialogTexture(handle_, ETDT_ENABLETAB);
}

MessageResult TTabSheet::OnMessage(const SMessage& message) {
    return message.id == WM_COMMAND ? MessageResult(Forward(message, Parent())) : kNotHandled;
}
