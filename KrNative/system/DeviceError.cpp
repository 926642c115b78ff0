#include "KrNative/system/DeviceError.h"

#include <algorithm>

namespace Native {
namespace {

constexpr NTSTATUS kDeviceErrors[] = {
    static_cast<NTSTATUS>(0x80000010),  // Device off line
    static_cast<NTSTATUS>(0x80000011),  // Device busy
    static_cast<NTSTATUS>(0x80000016),  // Verify required: the medium may have been changed
    static_cast<NTSTATUS>(0x8000001C),  // Media changed
    static_cast<NTSTATUS>(0x8000001D),  // Bus reset
    static_cast<NTSTATUS>(0x80000289),  // Device door open
    static_cast<NTSTATUS>(0xC000000E),  // No such device
    static_cast<NTSTATUS>(0xC0000013),  // No media in the device
    static_cast<NTSTATUS>(0xC0000014),  // Unrecognized media
    static_cast<NTSTATUS>(0xC0000015),  // Nonexistent sector
    static_cast<NTSTATUS>(0xC0000032),  // Disk corrupt
    static_cast<NTSTATUS>(0xC000003E),  // Data error
    static_cast<NTSTATUS>(0xC000003F),  // CRC error
    static_cast<NTSTATUS>(0xC000009C),  // Device data error
    static_cast<NTSTATUS>(0xC000009D),  // Device not connected
    static_cast<NTSTATUS>(0xC000009E),  // Device power failure
    static_cast<NTSTATUS>(0xC00000A2),  // Media write protected
    static_cast<NTSTATUS>(0xC00000A3),  // Device not ready
    static_cast<NTSTATUS>(0xC00000B5),  // I/O timeout
    static_cast<NTSTATUS>(0xC00000C0),  // Device does not exist
    static_cast<NTSTATUS>(0xC0000169),  // Disk recalibrate failed
    static_cast<NTSTATUS>(0xC000016A),  // Disk operation failed
    static_cast<NTSTATUS>(0xC000016B),  // Disk reset failed
    static_cast<NTSTATUS>(0xC0000185),  // I/O device error
    static_cast<NTSTATUS>(0xC0000186),  // Device protocol error
    static_cast<NTSTATUS>(0xC000026E),  // Volume dismounted
    static_cast<NTSTATUS>(0xC00002B6),  // Device removed
};

}  // namespace

bool IsDeviceError(NTSTATUS status) {
    return std::ranges::count(kDeviceErrors, status) > 0;
}

}  // namespace Native
