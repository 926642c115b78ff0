#include <cstdint>
#include <iterator>
#include <string>

#include "KorvaneLib/verify/PauseEvents.h"
#include "KorvaneLib/verify/Verification.h"
#include "KorvaneLib/volume/VolumeDevice.h"
#include "WinKit/Console.h"
#include "WinKit/Error.h"
#include "WinKit/Module.h"
#include "WinKit/ScopeExit.h"

namespace Verification {
namespace {

enum class EPacket { Progress = 0, Done = 11, Output = 14 };

using Callback = BOOLEAN WINAPI(EPacket type, DWORD argument, void* data);
using ChkdskEx = void WINAPI(wchar_t* volume, wchar_t* fileSystem, BOOLEAN repair, void* parameters,
                             Callback* callback);

struct SCheckState {
    int phase = 1;
    DWORD lastPercent = 0;
    SPauseEvents events;
};

// The checker hands its callback no context of ours.
SCheckState* check = nullptr;

void SitOutPause(const SPauseEvents& events) {
    if (::WaitForSingleObject(events.processing.Get(), 0) != WAIT_TIMEOUT)
        return;
    ::SetEvent(events.paused.Get());
    ::WaitForSingleObject(events.processing.Get(), INFINITE);
    ::ResetEvent(events.paused.Get());
}

void PrintProgress(DWORD percent) {
    if (percent < check->lastPercent)
        ++check->phase;
    check->lastPercent = percent;
    Print(L"PACKET(%d): %d %d\n", EPacket::Progress, check->phase, percent);
}

BOOLEAN WINAPI ChkdskCallback(EPacket type, DWORD argument, void* data) {
    SitOutPause(check->events);
    if (type == EPacket::Progress)
        PrintProgress(*static_cast<const DWORD*>(data));
    else if (type == EPacket::Done)
        Print(L"PACKET(%d): %d\n", type, *static_cast<const BOOLEAN*>(data));
    else if (type != EPacket::Output)
        Print(L"PACKET(%d): (%d, 0x%08p).\n", type, argument, data);
    return TRUE;
}

HRESULT PrintFailedCall(HRESULT result, const std::wstring& call) {
    Print(L"ERROR(%u): %s failed with error code 0x%08x.\n", result, call, result);
    return result;
}

HRESULT Check(ChkdskEx& chkdsk, const std::wstring& root) {
    SCheckState state;
    check = &state;
    const ScopeExit forget{[] { check = nullptr; }};

    wchar_t label[2048] = {};
    wchar_t fileSystem[2048] = {};
    if (!::GetVolumeInformationW(root.c_str(), label, std::size(label), nullptr, nullptr, nullptr, fileSystem,
                                 std::size(fileSystem))) {
        const HRESULT result = LastErrorResult();
        Print(L"ERROR(%u): Could not query volume.\n", result);
        return result;
    }

    wchar_t mountName[50] = {};
    if (!::GetVolumeNameForVolumeMountPointW(root.c_str(), mountName, std::size(mountName))) {
        const HRESULT result = LastErrorResult();
        return PrintFailedCall(result, Format(L"GetVolumeNameForVolumeMountPoint(\"%s\")", root));
    }
    std::wstring volume = mountName;
    volume.erase(volume.find_last_not_of(L'\\') + 1);

    alignas(uint64_t) uint8_t parameters[70] = {1};  // a version number, and no options
    chkdsk(volume.data(), fileSystem, FALSE, parameters, ChkdskCallback);
    return S_OK;
}

}  // namespace

int RunChkdsk(wchar_t driveLetter) {
    const LibraryHandle library = LoadSystemLibrary(L"fmifs.dll");
    const auto chkdsk = FindFunction<ChkdskEx>(library.Get(), "ChkdskEx");
    if (!chkdsk) {
        const HRESULT result = LastErrorResult();
        return PrintFailedCall(result, library ? L"GetProcAddress(fmifs, \"Chkdsk\")" : L"LoadLibrary(\"fmifs.dll\")");
    }
    return Check(*chkdsk, GetRootPath(driveLetter));
}

}  // namespace Verification
