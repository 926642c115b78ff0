#pragma once

#define IDI_KORVANE 128

#define IDB_BUSY 211
#define IDB_LOGO 222
#define IDB_SEARCH_TAB 264
#define IDB_DRIVE_MAP_TAB 272
