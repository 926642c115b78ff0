#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KorvaneLib/defrag/Defragmentation.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"

enum class EMethod { SinglePass, LargeFiles, Quick, FreeSpace, FreeSpaceSplitting, Classic, ChosenFiles };

constexpr struct {
    EMethod method;
    const char* name;
} kMethods[] = {
    {EMethod::SinglePass, "single pass"},   {EMethod::LargeFiles, "large files"},
    {EMethod::Quick, "Quick Defrag"},       {EMethod::FreeSpace, "free space"},
    {EMethod::Classic, "classic"},          {EMethod::FreeSpaceSplitting, "free space, splitting"},
    {EMethod::ChosenFiles, "chosen files"},
};

// With its size and free space, which some methods go by.
inline std::shared_ptr<CVolume> VolumeToDefragment(wchar_t letter) {
    SVolumeProperties properties{.letter = letter, .driveType = DRIVE_FIXED};
    ReadVolumeDetails(properties);
    return std::make_shared<CVolume>(properties);
}

// Runs a method on a volume that has been analysed. The chosen files are all there are.
inline bool RunMethod(EMethod method, const std::shared_ptr<CVolume>& volume, _SExecutionContext& context,
                      SAdditionalDefragParameters parameters) {
    using namespace CDefragmentation;
    switch (method) {
    case EMethod::FreeSpace:
        return DefragFreeSpaceFast(volume, context, ESplitFragments::No, parameters, {});
    case EMethod::FreeSpaceSplitting:
        return DefragFreeSpaceFast(volume, context, ESplitFragments::Yes, parameters, {});
    case EMethod::Classic: {
        SDefragContext run{.freeSpacePass = true};
        return DefragVolume(volume, run, context);
    }
    case EMethod::ChosenFiles:
        return DefragFiles(volume, std::make_shared<std::vector<std::wstring>>(1, GetRootPath(volume->GetLetter())),
                           kEveryFolderLevel, EWow64Redirection::Keep, context);
    case EMethod::LargeFiles:
        parameters.mode = EDefragMode::LargeFilesToEnd;
        break;
    case EMethod::Quick:
        parameters.mode = EDefragMode::QuickDefrag;
        break;
    case EMethod::SinglePass:
        break;
    }
    return DefragVolumeSinglePass(volume, context, parameters, {});
}
