#include "KrNative/system/KeyTranslator.h"

#include "tests/support/Test.h"

using namespace Native;

TEST_CASE("presses give characters, which follow the real Shift keys") {
    constexpr uint16_t kUp = SKeyRecord::kRelease, kE0 = SKeyRecord::kPrefixE0;
    constexpr uint16_t kEscape = 0x01, kTab = 0x0F, kCtrl = 0x1D, kA = 0x1E, kShift = 0x2A, kSlash = 0x35, kF1 = 0x3B;
    const struct {
        uint16_t code, flags;
        int key;
    } strokes[] = {
        {kA, 0, 'a'},      {kA, kUp, kNoKey},     {kShift, 0, 0},   {kA, 0, 'A'},  {kSlash, 0, '?'},
        {0x0B, 0, ')'},    {kShift, kUp, kNoKey}, {kShift, kE0, 0}, {kA, 0, 'a'},  {0x0E, 0, '\b'},
        {0x1C, kE0, '\r'}, {kEscape, 0, 0},       {kTab, 0, 0},     {kCtrl, 0, 0}, {kF1, 0, 0},
    };
    CKeyTranslator translator;
    for (const auto& stroke : strokes) {
        INFO(stroke.code);
        CHECK(translator.Translate({.makeCode = stroke.code, .flags = stroke.flags}) == stroke.key);
    }
}
