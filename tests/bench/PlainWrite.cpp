// PlainWrite PATH MEGABYTES writes a new file and flushes it.

#include <string>
#include <vector>

#include "WinKit/Error.h"
#include "WinKit/Handle.h"

int wmain(int, wchar_t** arguments) {
    const FileHandle file{::CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)};
    const std::vector<char> megabyte(1 << 20, 'x');
    DWORD written = 0;
    for (int left = std::stoi(arguments[2]); left > 0; --left)
        ThrowLastErrorIf(!::WriteFile(file.Get(), megabyte.data(), megabyte.size(), &written, nullptr));
    ThrowLastErrorIf(!::FlushFileBuffers(file.Get()));
    return 0;
}
