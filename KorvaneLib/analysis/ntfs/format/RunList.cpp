#include "KorvaneLib/analysis/ntfs/format/RunList.h"

namespace Ntfs {
namespace {

constexpr size_t kMaxFieldSize = sizeof(uint64_t);

// The bytes above the field's own are taken from the filler.
uint64_t ReadField(CByteView field, uint64_t filler) {
    uint64_t value = filler;
    for (size_t i = field.Size(); i-- > 0;)
        value = value << 8 | field.U8(i);
    return value;
}

uint64_t GetRunLength(CByteView field) {
    return ReadField(field, 0);
}

uint64_t GetRunOffset(CByteView field) {
    const bool negative = static_cast<int8_t>(field.U8(field.Size() - 1)) < 0;
    return ReadField(field, negative ? ~uint64_t{0} : 0);
}

}  // namespace

// An entry is a byte with the sizes of two fields, then the run's length, then its distance from the previous run.
std::optional<SRun> CRunList::Next() {
    const uint8_t header = rest_.IsEmpty() ? 0 : rest_.U8(0);
    const size_t lengthSize = header & 0x0F;
    const size_t offsetSize = header >> 4;
    const size_t entrySize = 1 + lengthSize + offsetSize;
    if (lengthSize > kMaxFieldSize || offsetSize > kMaxFieldSize || entrySize > rest_.Size())
        return std::nullopt;
    const uint64_t length = GetRunLength(rest_.Slice(1, lengthSize));
    if (length == 0 || length > kMaxClusters)
        return std::nullopt;

    SRun run{.lcn = std::nullopt, .length = static_cast<int64_t>(length)};
    if (offsetSize > 0) {
        lcn_ += GetRunOffset(rest_.Slice(1 + lengthSize, offsetSize));
        run.lcn = static_cast<int64_t>(lcn_);
    }
    rest_ = rest_.From(entrySize);
    return run;
}

}  // namespace Ntfs
