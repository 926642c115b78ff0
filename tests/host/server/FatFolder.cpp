#include "tests/host/server/FatFolder.h"

#include <ctime>
#include <cwctype>
#include <string_view>

#include "tests/rig/drives/LittleEndian.h"

namespace Rig {
namespace {

using Slot = std::span<const uint8_t>;

constexpr uint8_t kEndMark = 0x00, kDeletedMark = 0xE5, kEscapedDeletedMark = 0x05, kLastLongPiece = 0x40;
constexpr uint8_t kLabelAttribute = 0x08, kLongNameAttributes = 0x0F, kAllAttributes = 0x3F;
constexpr uint8_t kLowerCaseStem = 0x08, kLowerCaseExtension = 0x10;
constexpr size_t kAttributes = 11, kCase = 12, kChecksum = 13, kSize = 28;
constexpr size_t kCreated = 14, kAccessedDate = 18, kWritten = 22;
constexpr size_t kStemLength = 8, kShortNameLength = 11;

constexpr std::wstring_view kCodePage437 =
    L"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    L"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(kCodePage437.size() == 128);

std::wstring PaddedText(Slot bytes, bool lowerCase) {
    std::wstring text;
    for (uint8_t byte : bytes) {
        byte = byte == kEscapedDeletedMark ? kDeletedMark : byte;
        const wchar_t character = byte < 0x80 ? byte : kCodePage437[byte - 0x80];
        text += lowerCase ? std::towlower(character) : character;
    }
    return text.substr(0, text.find_last_not_of(L' ') + 1);
}

std::wstring ShortName(Slot slot) {
    const std::wstring stem = PaddedText(slot.first(kStemLength), slot[kCase] & kLowerCaseStem);
    const std::wstring extension = PaddedText(slot.subspan(kStemLength, 3), slot[kCase] & kLowerCaseExtension);
    return extension.empty() ? stem : stem + L'.' + extension;
}

uint8_t Checksum(Slot slot) {
    uint8_t sum = 0;
    for (const uint8_t byte : slot.first(kShortNameLength))
        sum = static_cast<uint8_t>((sum << 7 | sum >> 1) + byte);
    return sum;
}

std::wstring LongNamePiece(Slot slot) {
    std::wstring piece;
    for (const size_t offset : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30})
        piece += static_cast<wchar_t>(LoadNumber(slot, offset, 2));
    return piece.substr(0, piece.find(L'\0'));
}

// The date is in the upper half of the stamp.
int64_t ToFileTime(uint64_t stamp) {
    constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600, kTicksPerSecond = 10'000'000;
    const auto field = [stamp](int shift, int bits) { return static_cast<int>(stamp >> shift & ((1 << bits) - 1)); };
    std::tm time{};
    time.tm_sec = 2 * field(0, 5);
    time.tm_min = field(5, 6);
    time.tm_hour = field(11, 5);
    time.tm_mday = field(16, 5);
    time.tm_mon = field(21, 4) - 1;
    time.tm_year = 80 + field(25, 7);
    return (timegm(&time) + kSecondsFrom1601To1970) * kTicksPerSecond;
}

}  // namespace

SFatEntry ParseFatEntry(std::span<const uint8_t> slot, size_t offset, const std::wstring& longName) {
    return {.entry = {.name = longName.empty() ? ShortName(slot) : longName,
                      .attributes = static_cast<uint32_t>(slot[kAttributes] & kAllAttributes),
                      .size = static_cast<int64_t>(LoadNumber(slot, kSize, 4)),
                      .created = ToFileTime(LoadNumber(slot, kCreated, 4)),
                      .accessed = ToFileTime(LoadNumber(slot, kAccessedDate, 2) << 16),
                      .written = ToFileTime(LoadNumber(slot, kWritten, 4))},
            .offset = offset,
            .firstCluster = static_cast<uint32_t>(LoadNumber(slot, kFirstClusterHigh, 2) << 16 |
                                                  LoadNumber(slot, kFirstClusterLow, 2))};
}

bool IsFileEntry(std::span<const uint8_t> slot) {
    return slot.size() >= kFatEntrySize && slot[0] != kEndMark && slot[0] != kDeletedMark && slot[0] != '.' &&
           (slot[kAttributes] & kAllAttributes) != kLongNameAttributes && !(slot[kAttributes] & kLabelAttribute);
}

SFatFolder ParseFatFolder(std::span<const uint8_t> bytes) {
    SFatFolder folder;
    std::wstring longName;
    uint8_t checksum = 0;
    for (size_t offset = 0; offset + kFatEntrySize <= bytes.size() && bytes[offset] != kEndMark;
         offset += kFatEntrySize) {
        const Slot slot = bytes.subspan(offset, kFatEntrySize);
        const bool isLive = slot[0] != kDeletedMark;
        if (isLive && (slot[kAttributes] & kAllAttributes) == kLongNameAttributes) {
            // The pieces of a long name come last first.
            longName = LongNamePiece(slot) + (slot[0] & kLastLongPiece ? L"" : longName);
            checksum = slot[kChecksum];
            continue;
        }
        if (isLive && slot[kAttributes] & kLabelAttribute)
            folder.label = PaddedText(slot.first(kShortNameLength), false);
        else if (isLive && slot[0] != '.')
            folder.entries.push_back(ParseFatEntry(slot, offset, checksum == Checksum(slot) ? longName : L""));
        longName.clear();
    }
    return folder;
}

}  // namespace Rig
