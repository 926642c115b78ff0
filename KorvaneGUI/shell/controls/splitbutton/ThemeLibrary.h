#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <string>

#include "WinKit/Handle.h"

// One open visual style, through a library that is looked up at run time.
class CThemeLibrary {
public:
    CThemeLibrary();
    CThemeLibrary(const CThemeLibrary&) = delete;
    CThemeLibrary& operator=(const CThemeLibrary&) = delete;
    ~CThemeLibrary() { Close(); }

    // Stays closed in the classic look, and where the library is missing.
    void Open(HWND window, const wchar_t* classList);
    bool IsOpen() const { return theme_ != nullptr; }

    // Only while open.
    void DrawBackground(HDC dc, int part, int state, const RECT& area) const;
    void Write(HDC dc, int part, int state, const std::wstring& text, UINT format, const RECT& area) const;

private:
    void Close();

    LibraryHandle library_;
    decltype(::OpenThemeData)* openThemeData_;
    decltype(::CloseThemeData)* closeThemeData_;
    decltype(::DrawThemeBackground)* drawThemeBackground_;
    decltype(::DrawThemeText)* drawThemeText_;
    HTHEME theme_ = nullptr;
};
