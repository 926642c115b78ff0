#pragma once

#define IDD_FILE_LIST 103
#define IDD_SELECTED_BLOCKS_FILE_LIST 254
#define IDR_FILE_LIST_MENU 207

#define IDC_FILE_LIST 1004

// Chosen by position and never sent as a command, so it may share its number with one.
#define ID_HIGHLIGHT_FOLDER 32788
