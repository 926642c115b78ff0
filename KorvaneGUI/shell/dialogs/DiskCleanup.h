#pragma once

#include <cstdint>
#include <string>

// The Recycle Bins of all drives. One that can't be asked counts as empty.
class CDiskCleanup {
public:
    static int64_t GetTotalElementsSize();
    static void EmptyRecycleBin();

    // In whole units, rounded down: 1,536 bytes are "1 KB".
    static std::wstring FormatSize(int64_t bytes);

private:
    static int64_t GetRecycleBinSize(wchar_t letter);
};
