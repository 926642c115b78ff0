#pragma once

#include <string>
#include <vector>

#include "WinKit/RegKey.h"

// The strings of a REG_MULTI_SZ value. Empty ones are data like any other, so a list that is read and written again
// keeps its bytes.
using MultiString = std::vector<std::wstring>;

// A value of another type, or one that isn't properly ended, gives ERROR_INVALID_DATA.
LSTATUS ReadMultiString(const CRegKey& key, const wchar_t* name, MultiString& strings);
LSTATUS WriteMultiString(const CRegKey& key, const wchar_t* name, const MultiString& strings);
