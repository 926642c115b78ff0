#include "KrNative/system/KeyTranslator.h"

#include <string_view>

namespace Native {
namespace {

constexpr uint16_t kLeftShift = 0x2A, kRightShift = 0x36;

// Keys whose make codes follow one another.
struct SKeyRow {
    uint16_t firstCode;
    std::string_view plain;
    std::string_view shifted;
};

constexpr SKeyRow kKeyRows[] = {
    {0x02, "1234567890-=\b", "!@#$%^&*()_+\b"},
    {0x10, "qwertyuiop[]\r", "QWERTYUIOP{}\r"},
    {0x1E, "asdfghjkl;''", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x37, "*", "*"},
    {0x39, " ", " "},
    {0x4A, "-", "-"},
    {0x4E, "+", "+"},
};

}  // namespace

int CKeyTranslator::Translate(const SKeyRecord& record) {
    const bool pressed = !(record.flags & SKeyRecord::kRelease);
    const bool prefixed = record.flags & (SKeyRecord::kPrefixE0 | SKeyRecord::kPrefixE1);
    if (!prefixed && (record.makeCode == kLeftShift || record.makeCode == kRightShift))
        shift_ = pressed;
    if (!pressed)
        return kNoKey;

    for (const SKeyRow& row : kKeyRows) {
        if (const size_t place = record.makeCode - row.firstCode; place < row.plain.size())
            return (shift_ ? row.shifted : row.plain)[place];
    }
    return 0;
}

}  // namespace Native
