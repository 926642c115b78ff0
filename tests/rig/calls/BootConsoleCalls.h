#pragma once

#include <windows.h>
#include <winternl.h>

#include <string_view>

// The keyboard class device. The switch "keyboard" holds its number, and without it the computer has none. The switch
// "keys" lists every stroke so far as "make code,flags" between blanks; each one that is delivered is recorded.
namespace Rig::Keyboard {

// Null when the name is not that of the keyboard.
HANDLE Open(std::wstring_view name);
bool Owns(HANDLE handle);

// Like the real device, it leaves the read pending and completes it later, also when it is cancelled.
NTSTATUS Read(HANDLE event, IO_STATUS_BLOCK* block, void* buffer, ULONG size);

}  // namespace Rig::Keyboard
