#pragma once

#include <tuple>
#include <type_traits>

#include "tests/rig/drives/Bitmap.h"
#include "tests/rig/drives/IDrive.h"
#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Refusal.h"

namespace Rig {

// The fields of each structure that travels, in the order in which they do. tests/harness/drives.py knows it too.
inline auto Fields(SRun& s) {
    return std::tie(s.lcn, s.count);
}
inline auto Fields(SStreamId& s) {
    return std::tie(s.node, s.name);
}
inline auto Fields(SStream& s) {
    return std::tie(s.name, s.size);
}
inline auto Fields(SEntry& s) {
    return std::tie(s.node, s.name, s.attributes, s.size, s.created, s.accessed, s.written, s.locked);
}
inline auto Fields(SDriveInfo& s) {
    return std::tie(s.fileSystem, s.label, s.sectorSize, s.clusterSize, s.clusters, s.freeClusters, s.partitionBytes,
                    s.recordSize, s.mftLcn, s.mftZone);
}
inline auto Fields(SFailure& s) {
    return std::tie(s.call, s.nth, s.times, s.error);
}
inline auto Fields(SFileLayout& s) {
    return std::tie(s.path, s.runs, s.mobility, s.size, s.attributes, s.time);
}
inline auto Fields(SLayout& s) {
    return std::tie(s.clusters, s.files, s.mftZone, s.reserved, s.fileSystem, s.clusterSize, s.label);
}
inline auto Fields(SAging& s) {
    return std::tie(s.files, s.clusters, s.fullPercent, s.fragmentedPercent, s.seed);
}

// The request that admits a call and, once it is admitted, carries the request that it guards. Its reply holds whether
// the call was admitted ahead of the guarded reply, which is missing when the call has to wait.
inline const std::wstring kAdmitted = L"admitted";

// A request to a drive server (a name and arguments) or its reply (an error code and, without one, the result).
// Numbers take 8 bytes; texts, lists and optional values start with their length. So does the message as a whole.
class CMessage {
public:
    static constexpr size_t kNumberWidth = 8;

    // The receiver fills the bytes that it is given, or throws.
    static CMessage Receive(auto receive) {
        CMessage message;
        receive(std::span(message.bytes_));
        message.bytes_.resize(kNumberWidth + LoadNumber(message.bytes_, 0, kNumberWidth));
        receive(std::span(message.bytes_).subspan(kNumberWidth));
        return message;
    }

    std::span<const uint8_t> Seal() {
        StoreNumber(bytes_, 0, kNumberWidth, bytes_.size() - kNumberWidth);
        return bytes_;
    }

    template <typename T>
    void Put(T value) {
        if constexpr (std::is_scalar_v<T>) {
            bytes_.resize(bytes_.size() + kWidth<T>);
            StoreNumber(bytes_, bytes_.size() - kWidth<T>, kWidth<T>, static_cast<uint64_t>(value));
        } else if constexpr (std::is_same_v<T, Bytes>) {
            Put(value.size());
            bytes_.insert(bytes_.end(), value.begin(), value.end());
        } else if constexpr (requires { value.size(); }) {
            Put(value.size());
            for (auto& element : value)
                Put(std::move(element));
        } else {
            std::apply([&](auto&... fields) { (Put(std::move(fields)), ...); }, Fields(value));
        }
    }

    template <typename T>
    T Take() {
        T value{};
        TakeInto(value);
        return value;
    }

private:
    template <typename T>
    static constexpr size_t kWidth = std::is_same_v<T, wchar_t> ? 2 : kNumberWidth;

    template <typename T>
    void TakeInto(T& value) {
        if constexpr (std::is_scalar_v<T>) {
            value = static_cast<T>(LoadNumber(Next(kWidth<T>), 0, kWidth<T>));
        } else if constexpr (std::is_same_v<T, Bytes>) {
            const std::span bytes = Next(Take<size_t>());
            value.assign(bytes.begin(), bytes.end());
        } else if constexpr (requires { value.has_value(); }) {
            if (Take<bool>())
                TakeInto(value.emplace());
        } else if constexpr (requires { value.size(); }) {
            value.resize(Take<size_t>());
            for (auto& element : value)
                TakeInto(element);
        } else {
            std::apply([&](auto&... fields) { (TakeInto(fields), ...); }, Fields(value));
        }
    }

    std::span<const uint8_t> Next(size_t size) {
        RefuseIf(size > bytes_.size() - taken_, kInvalidParameter);
        taken_ += size;
        return std::span(bytes_).subspan(taken_ - size, size);
    }

    Bytes bytes_ = Bytes(kNumberWidth);
    size_t taken_ = kNumberWidth;
};

}  // namespace Rig
