#include "KorvaneGUI/shell/controls/splitbutton/ThemeLibrary.h"

#include <utility>

#include "WinKit/Module.h"

CThemeLibrary::CThemeLibrary()
    : library_(LoadSystemLibrary(L"UXTHEME.DLL")),
      openThemeData_(FindFunction<decltype(::OpenThemeData)>(library_.Get(), "OpenThemeData")),
      closeThemeData_(FindFunction<decltype(::CloseThemeData)>(library_.Get(), "CloseThemeData")),
      drawThemeBackground_(FindFunction<decltype(::DrawThemeBackground)>(library_.Get(), "DrawThemeBackground")),
      drawThemeText_(FindFunction<decltype(::DrawThemeText)>(library_.Get(), "DrawThemeText")) {
    if (!openThemeData_ || !closeThemeData_ || !drawThemeBackground_ || !drawThemeText_)
        library_.Reset();
}

void CThemeLibrary::Open(HWND window, const wchar_t* classList) {
    Close();
    if (library_)
        theme_ = openThemeData_(window, classList);
}

void CThemeLibrary::Close() {
    if (theme_)
        closeThemeData_(std::exchange(theme_, nullptr));
}

void CThemeLibrary::DrawBackground(HDC dc, int part, int state, const RECT& area) const {
    drawThemeBackground_(theme_, dc, part, state, &area, nullptr);
}

void CThemeLibrary::Write(HDC dc, int part, int state, const std::wstring& text, UINT format, const RECT& area) const {
    drawThemeText_(theme_, dc, part, state, text.c_str(), text.size(), format, 0, &area);
}
