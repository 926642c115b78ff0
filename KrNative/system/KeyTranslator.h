#pragma once

#include <cstdint>

namespace Native {

// What a keyboard class device delivers: KEYBOARD_INPUT_DATA.
struct SKeyRecord {
    static constexpr uint16_t kRelease = 1, kPrefixE0 = 2, kPrefixE1 = 4;

    uint16_t unit;
    uint16_t makeCode;
    uint16_t flags;
    uint16_t reserved;
    uint32_t extra;
};

constexpr int kNoKey = -1;

// Turns scan codes of set 1 into the characters of the US English layout. Of the modifiers only Shift changes them.
class CKeyTranslator {
public:
    // The character of a press, 0 for a key that has none, kNoKey for a release.
    int Translate(const SKeyRecord& record);

private:
    bool shift_ = false;
};

}  // namespace Native
