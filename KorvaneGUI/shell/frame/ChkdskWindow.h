#pragma once

#include <windows.h>

// Asks whether to repair a drive that failed its check, and runs CHKDSK /F in a console window that stays open.
void OfferChkdsk(HWND owner, wchar_t letter);
