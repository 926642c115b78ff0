#pragma once

#include <string>

// A time picture of the locale, as in "h:mm:ss tt", without the seconds, which a schedule doesn't keep: "h:mm tt". The
// separator before the seconds goes with them, and so does a unit after them, as in "H' h 'mm' min 'ss' s'".
std::wstring WithoutSeconds(const std::wstring& picture);
