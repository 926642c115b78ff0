#pragma once

#include <string>

#include "KrNative/system/Handle.h"
#include "KrNative/system/KeyTranslator.h"

namespace Native {

// Reads key presses straight from a keyboard class device.
class CKeyboardHandler {
public:
    // Opens the first keyboard that there is.
    void Initialize();

    // A character above 0, 0 for a key that has none, or kNoKey.
    int ReadKey(ULONG milliseconds);
    // False while ReadKey returns at once, for want of a keyboard that works.
    bool IsListening() const { return device_ && !lastReadFailed_; }

private:
    NTSTATUS OpenKeyboard(const std::wstring& name);
    NTSTATUS ReadRecord(SKeyRecord& record, ULONG milliseconds);

    CHandle device_;
    CHandle readEnded_;
    bool lastReadFailed_ = false;
    CKeyTranslator translator_;
};

}  // namespace Native
