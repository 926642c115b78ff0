#include "KorvaneLib/volume/VolumeUtils.h"

#include <windows.h>
#include <winioctl.h>

#include "KorvaneLib/Public/Common/ExcludedType.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "KorvaneLib/Public/Common/text/LanguageManager.h"
#include "KorvaneLib/res/StringIds.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Text.h"

namespace {

constexpr BYTE kMasterDrive = 0xA0;
constexpr size_t kRotationRateWord = 217;
constexpr uint16_t kNotRotating = 1;

// A SENDCMDOUTPARAMS with room for its data.
struct SIdentifyReply {
    DWORD bufferSize;
    DRIVERSTATUS status;
    VolumeUtils::CATAIdentifier::IdentifyData data;
};

}  // namespace

namespace VolumeUtils {

bool CATAIdentifier::GetIdentifyDevice(wchar_t letter, IdentifyData& data) {
    data = {};
    const SENDCMDINPARAMS request{.cBufferSize = sizeof data,
                                  .irDriveRegs = {.bDriveHeadReg = kMasterDrive, .bCommandReg = ID_CMD}};
    SIdentifyReply reply{};
    const FileHandle device =
        OpenVolumeDevice(letter, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (const DWORD error =
            device ? QueryDevice(device.Get(), SMART_RCV_DRIVE_DATA, request, reply) : ::GetLastError()) {
        LOG(1, L"Error occured while obtaining ATA Identification data for volume: %s, error code: %d",
            GetDevicePath(letter), error);
        return false;
    }
    data = reply.data;
    return true;
}

bool IsDriveSSD(wchar_t letter) {
    const std::wstring drive{letter};
    CATAIdentifier::IdentifyData data;
    if (!CATAIdentifier::GetIdentifyDevice(letter, data)) {
        LOG(1, L"Unable to obtain rotational speed for drive %s", drive);
        return false;
    }
    LOG(1, L"Rotational speed of drive: %s is %d", drive, data[kRotationRateWord]);
    return data[kRotationRateWord] == kNotRotating;
}

std::wstring GetVolumeDisplayName(const SVolumeProperties& properties) {
    const UINT unnamed = properties.driveType == DRIVE_REMOVABLE ? IDS_REMOVABLE_DISK : IDS_LOCAL_DISK;
    const std::wstring name = properties.label.empty() ? LoadText(unnamed) : properties.label;
    return ExpandInserts(LoadText(IDS_VOLUME_DISPLAY_NAME), {name, std::wstring{properties.letter}});
}

}  // namespace VolumeUtils

bool IsPagingOrHibernationFile(std::wstring_view path, const CVolume& volume) {
    if (path.empty() || ToUpper(path.front()) != volume.GetLetter())
        return false;
    path.remove_prefix(1);
    return EqualsNoCase(path, L":\\pagefile.sys") || EqualsNoCase(path, L":\\hiberfil.sys");
}

std::vector<std::wstring> BuildPathList(const SExcludedType& rule) {
    if (rule.kind == SExcludedType::EKind::File)
        return {};
    std::vector<std::wstring> masks = Split(rule.mask, L'|', EEmptyPieces::Skip);
    if (rule.kind == SExcludedType::EKind::Folder) {
        const std::wstring folder = rule.path.ends_with(L'\\') ? rule.path : rule.path + L'\\';
        for (std::wstring& mask : masks)
            mask.insert(0, folder);
    }
    return masks;
}
