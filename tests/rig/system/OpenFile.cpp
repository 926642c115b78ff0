#include "tests/rig/system/OpenFile.h"

#include <algorithm>

#include "WinKit/Text.h"

namespace Rig {
namespace {

constexpr ACCESS_MASK kReading = GENERIC_ALL | GENERIC_READ | FILE_READ_DATA | MAXIMUM_ALLOWED;
constexpr ACCESS_MASK kWriting = GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA;

}  // namespace

void RequireUnlocked(const SPlace& place, const SEntry& entry, ECaller caller) {
    const bool inUse = caller == ECaller::Win32 &&
                       (EqualsNoCase(place.path, L"pagefile.sys") || EqualsNoCase(place.path, L"hiberfil.sys"));
    RefuseIf(entry.locked || inUse, ERROR_SHARING_VIOLATION);
}

COpenFile::COpenFile(const SPlace& place, ACCESS_MASK access, ECaller caller) : CObject(place.mount), access_(access) {
    if (place.isVolume) {
        Mount().Admit(ECall::OpenVolume);
        return;
    }
    entry_ = place.Find(ECall::OpenFile);
    RequireUnlocked(place, *entry_, caller);
    RefuseIf(access & (kWriting | DELETE), ERROR_WRITE_PROTECT);
    if (!place.stream.empty())
        SelectStream(place.stream);
}

void COpenFile::SelectStream(const std::wstring& name) {
    const std::vector<SStream> streams = Mount().Inspect([&](IDrive& drive) { return drive.Streams(entry_->node); });
    const auto found = std::ranges::find_if(streams, [&](const SStream& s) { return EqualsNoCase(s.name, name); });
    RefuseIf(found == streams.end(), ERROR_FILE_NOT_FOUND);
    stream_ = found->name;
    entry_->size = found->size;
}

const SEntry& COpenFile::Entry() const {
    RefuseIf(IsVolume(), ERROR_INVALID_PARAMETER);
    return *entry_;
}

std::vector<SStream> COpenFile::Streams() const {
    return Mount().Serve(ECall::Attributes, [&](IDrive& drive) { return drive.Streams(Entry().node); });
}

size_t COpenFile::Read(std::span<uint8_t> bytes) {
    RefuseIf(!(access_ & kReading), ERROR_ACCESS_DENIED);
    const size_t read = IsVolume() ? ReadVolume(bytes) : ReadStream(bytes);
    position_ += read;
    return read;
}

size_t COpenFile::ReadVolume(std::span<uint8_t> bytes) const {
    const uint32_t sectorSize = Mount().Geometry().sectorSize;
    RefuseIf(position_ % sectorSize != 0 || bytes.size() % sectorSize != 0, ERROR_INVALID_PARAMETER);
    return Mount().Serve(ECall::ReadVolume, [&](IDrive& drive) { return drive.ReadVolume(position_, bytes); });
}

size_t COpenFile::ReadStream(std::span<uint8_t> bytes) const {
    RefuseIf(entry_->IsFolder() && stream_.empty(), ERROR_INVALID_FUNCTION);
    const auto size = static_cast<size_t>(std::clamp<int64_t>(entry_->size - position_, 0, bytes.size()));
    Mount().Serve(ECall::ReadFile, [&](IDrive& drive) {
        if (size > 0)
            drive.Read(Stream(), position_, bytes.first(size));
    });
    return size;
}

int64_t COpenFile::Seek(int64_t distance, DWORD origin) {
    const int64_t position = distance + (origin == FILE_BEGIN ? 0 : origin == FILE_END ? Entry().size : +position_);
    RefuseIf(position < 0, ERROR_NEGATIVE_SEEK);
    return position_ = position;
}

void COpenFile::Flush() const {
    RefuseIf(!(access_ & kWriting), ERROR_ACCESS_DENIED);
    Mount().Admit(ECall::Flush);
}

}  // namespace Rig
