#pragma once

#include <windows.h>

#include "WinKit/ui/Gdi.h"

// The small icons are the question mark where the shell has none.
IconHandle GetSmallDriveIcon(wchar_t letter);
IconHandle GetSmallFolderIcon();

// The drive's icon in any size, read from the file that holds it. A failure is logged and gives no icon.
IconHandle LoadDriveIcon(wchar_t letter, CSize size);
