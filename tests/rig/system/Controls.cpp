#include "tests/rig/system/Controls.h"

#include <winioctl.h>

#include <algorithm>
#include <cstring>

#include "WinKit/Format.h"
#include "tests/rig/StandIn.h"
#include "tests/rig/drives/LittleEndian.h"
#include "tests/rig/drives/Runs.h"

namespace Rig {
namespace {

using Input = std::span<const uint8_t>;
using Output = std::span<uint8_t>;

template <typename T>
T Argument(Input input, size_t size = sizeof(T)) {
    RefuseIf(input.size() < size, ERROR_INVALID_PARAMETER);
    T argument{};
    std::memcpy(&argument, input.data(), size);
    return argument;
}

template <typename T>
T& Reply(Output output) {
    RefuseIf(output.size() < sizeof(T), ERROR_INSUFFICIENT_BUFFER);
    std::memset(output.data(), 0, sizeof(T));
    return *reinterpret_cast<T*>(output.data());
}

DWORD MoreDataIf(bool more) {
    return more ? ERROR_MORE_DATA : ERROR_SUCCESS;
}

SControlResult GetBitmap(CMount& mount, Input input, Output output) {
    const int64_t clusters = mount.Geometry().clusters;
    const int64_t wanted = Argument<STARTING_LCN_INPUT_BUFFER>(input).StartingLcn.QuadPart;
    auto& reply = Reply<VOLUME_BITMAP_BUFFER>(output);
    RefuseIf(wanted < 0 || wanted >= clusters, ERROR_INVALID_PARAMETER);

    constexpr size_t kHeader = offsetof(VOLUME_BITMAP_BUFFER, Buffer);
    const int64_t firstByte = wanted / 8;
    const int64_t bytesLeft = DivideRoundingUp(clusters, 8) - firstByte;
    const Output bits = output.subspan(kHeader, std::min<int64_t>(output.size() - kHeader, bytesLeft));
    mount.Serve(ECall::Bitmap, [&](IDrive& drive) { drive.ReadBitmap(firstByte, bits); });
    reply.StartingLcn.QuadPart = firstByte * 8;
    reply.BitmapSize.QuadPart = clusters - firstByte * 8;
    return {kHeader + bits.size(), MoreDataIf(std::ssize(bits) < bytesLeft)};
}

SControlResult GetRetrievalPointers(COpenFile& file, Input input, Output output) {
    const int64_t wanted = Argument<STARTING_VCN_INPUT_BUFFER>(input).StartingVcn.QuadPart;
    auto& reply = Reply<RETRIEVAL_POINTERS_BUFFER>(output);
    RefuseIf(wanted < 0, ERROR_INVALID_PARAMETER);
    const Runs runs =
        file.Mount().Serve(ECall::RetrievalPointers, [&](IDrive& drive) { return drive.RunsOf(file.Stream()); });

    int64_t vcn = 0;
    auto run = runs.begin();
    for (; run != runs.end() && vcn + run->count <= wanted; ++run)
        vcn += run->count;
    if (run == runs.end())
        return {.error = ERROR_HANDLE_EOF};

    reply.StartingVcn.QuadPart = vcn;
    size_t end = offsetof(RETRIEVAL_POINTERS_BUFFER, Extents);
    for (; run != runs.end() && end + sizeof reply.Extents <= output.size(); ++run, end += sizeof reply.Extents) {
        vcn += run->count;
        StoreNumber(output, end, 8, vcn);
        StoreNumber(output, end + 8, 8, run->lcn);
        ++reply.ExtentCount;
    }
    return {end, MoreDataIf(run != runs.end())};
}

SControlResult MoveClusters(CMount& mount, Input input) {
    const auto move = Argument<MOVE_FILE_DATA>(input);
    const auto file = FromHandle<COpenFile>(move.FileHandle);
    RefuseIf(!file, ERROR_INVALID_HANDLE);
    RefuseIf(&file->Mount() != &mount, ERROR_INVALID_PARAMETER);
    mount.Serve(ECall::Move, [&](IDrive& drive) {
        drive.Move(file->Stream(), move.StartingVcn.QuadPart, move.StartingLcn.QuadPart, move.ClusterCount);
    });
    return {};
}

SControlResult GetNtfsData(CMount& mount, Output output) {
    const SDriveInfo info = mount.ServeInfo();
    RefuseIf(info.IsFat() || info.recordSize == 0, ERROR_INVALID_FUNCTION);
    auto& reply = Reply<NTFS_VOLUME_DATA_BUFFER>(output);
    reply.NumberSectors.QuadPart = info.clusters * (info.clusterSize / info.sectorSize);
    reply.TotalClusters.QuadPart = info.clusters;
    reply.FreeClusters.QuadPart = info.freeClusters;
    reply.BytesPerSector = info.sectorSize;
    reply.BytesPerCluster = info.clusterSize;
    reply.BytesPerFileRecordSegment = info.recordSize;
    reply.ClustersPerFileRecordSegment = info.recordSize / info.clusterSize;
    reply.MftStartLcn.QuadPart = info.mftLcn;
    reply.MftZoneStart.QuadPart = info.mftZone.lcn;
    reply.MftZoneEnd.QuadPart = info.mftZone.End();
    return {sizeof reply};
}

SControlResult GetStatistics(CMount& mount, Output output) {
    constexpr size_t kFatSize = 0x80, kNtfsSize = 0x140;
    mount.Admit(ECall::Info);
    const bool isFat = mount.Geometry().IsFat();
    const size_t wholeSize = isFat ? kFatSize : kNtfsSize;
    const Output given = output.first(std::min(output.size(), wholeSize));
    std::ranges::fill(given, 0);
    auto& reply = Reply<FILESYSTEM_STATISTICS>(given);
    reply.FileSystemType = mount.Geometry().IsExFat() ? FILESYSTEM_STATISTICS_TYPE_EXFAT
                           : isFat                    ? FILESYSTEM_STATISTICS_TYPE_FAT
                                                      : FILESYSTEM_STATISTICS_TYPE_NTFS;
    reply.Version = 1;
    reply.SizeOfCompleteStructure = static_cast<DWORD>(wholeSize);
    return {given.size(), MoreDataIf(given.size() < wholeSize)};
}

SControlResult GetPartition(CMount& mount, Output output) {
    mount.Admit(ECall::Info);
    auto& reply = Reply<PARTITION_INFORMATION>(output);
    reply.PartitionLength.QuadPart = mount.Geometry().partitionBytes;
    reply.PartitionNumber = 1;
    reply.RecognizedPartition = TRUE;
    return {sizeof reply};
}

SControlResult GetMediaTypes(CMount& mount, Output output) {
    mount.Admit(ECall::Info);
    const SDevice& device = mount.Device();
    auto& reply = Reply<DISK_GEOMETRY>(output);
    reply.MediaType = device.floppy ? F3_1Pt44_512 : device.type == DRIVE_REMOVABLE ? RemovableMedia : FixedMedia;
    reply.BytesPerSector = mount.Geometry().sectorSize;
    return {sizeof reply};
}

SControlResult Identify(CMount& mount, Input input, Output output) {
    constexpr size_t kHeader = offsetof(SENDCMDOUTPARAMS, bBuffer);
    constexpr size_t kRotationRateWord = 217;
    mount.Admit(ECall::Info);
    RefuseIf(mount.Device().rotationRate == SDevice::kNoIdentity, ERROR_INVALID_FUNCTION);
    const auto request = Argument<SENDCMDINPARAMS>(input, offsetof(SENDCMDINPARAMS, bBuffer));
    RefuseIf(request.irDriveRegs.bCommandReg != ID_CMD, ERROR_INVALID_PARAMETER);
    auto& reply = Reply<uint8_t[kHeader + IDENTIFY_BUFFER_SIZE]>(output);
    StoreNumber(reply, 0, 4, IDENTIFY_BUFFER_SIZE);
    StoreNumber(reply, kHeader + 2 * kRotationRateWord, 2, mount.Device().rotationRate);
    return {sizeof reply};
}

CMount& VolumeOf(COpenFile& file) {
    RefuseIf(!file.IsVolume(), ERROR_INVALID_PARAMETER);
    return file.Mount();
}

}  // namespace

SControlResult Control(COpenFile& file, DWORD code, Input input, Output output) {
    switch (code) {
    case FSCTL_GET_VOLUME_BITMAP:
        return GetBitmap(VolumeOf(file), input, output);
    case FSCTL_GET_RETRIEVAL_POINTERS:
        return GetRetrievalPointers(file, input, output);
    case FSCTL_MOVE_FILE:
        return MoveClusters(VolumeOf(file), input);
    case FSCTL_GET_NTFS_VOLUME_DATA:
        return GetNtfsData(file.Mount(), output);
    case FSCTL_FILESYSTEM_GET_STATISTICS:
        return GetStatistics(file.Mount(), output);
    case IOCTL_DISK_GET_PARTITION_INFO:
        return GetPartition(VolumeOf(file), output);
    case IOCTL_DISK_GET_MEDIA_TYPES:
        return GetMediaTypes(VolumeOf(file), output);
    case SMART_RCV_DRIVE_DATA:
        return Identify(VolumeOf(file), input, output);
    default:
        Complain(Format(L"the control 0x%08X on drive %c: is not simulated", code, file.Mount().Letter()));
        throw SRefusal{ERROR_NOT_SUPPORTED};
    }
}

bool WouldWineInvent(DWORD code) {
    return code == FSCTL_GET_RETRIEVAL_POINTERS;
}

}  // namespace Rig
