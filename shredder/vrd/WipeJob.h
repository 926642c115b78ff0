#pragma once

#include <string>

// Overwrites a drive's free space by filling it with files that go when the process does, however it ends.
// Returns the error lines.
std::wstring WipeFreeSpace(wchar_t letter);
