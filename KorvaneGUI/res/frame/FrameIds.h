#pragma once

// The main window's menu and the program's icon.
#define IDR_MAINFRAME 128
