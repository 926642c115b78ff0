#pragma once

#include <windows.h>

#include <string>

#include "WinKit/ui/WindowRef.h"

// The size of the window's text in the default GUI font.
CSize MeasureWindowText(CWindowRef window);

// In pixels at 96 dpi.
struct SFitOptions {
    int neighborOffset = 0;
    int extraWidth = 0;
};

// Sizes a control to its new text and moves the neighbour on its right up to it.
void SetWindowTextAndFit(CWindowRef control, CWindowRef neighbor, const std::wstring& text, SFitOptions options = {});

// Sizes a control to its new text, with so many blanks before and after it.
void SetPaddedWindowTextAndFit(CWindowRef control, const std::wstring& text, int leadingSpaces, int trailingSpaces);

// A number at or beyond the ends of int is replaced by the nearest one inside them, and the message is shown.
int GetWindowTextAsInt(CWindowRef control, const std::wstring& message, const std::wstring& caption);

// Makes a file dialog's filter list from one translatable text.
std::wstring ReplaceNewlinesWithNul(std::wstring text);
