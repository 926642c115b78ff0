// The disk checker, fmifs.dll. It follows the script in the switch "checker", whose words are:
//   a number        progress, in per cent
//   sound, damaged  the verdict
//   chatter         the kinds of callback that carry no progress
//   busy, silent    stay here, with or without callbacks, until the switch "checker-may-go-on" is set
//   crash           end the process
// The script "missing" takes the library away.

#include <string>

#include "WinKit/Format.h"
#include "WinKit/Text.h"
#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

enum EPacket { kProgress = 0, kStructure = 1, kDone = 11, kOutput = 14 };
using Callback = BOOLEAN WINAPI(EPacket type, DWORD argument, const void* data);

constexpr wchar_t kSoundVolume[] = L"0 25 50 75 100 0 25 50 75 100 0 50 100 sound";
constexpr DWORD kStepMilliseconds = 20;

void Chatter(Callback& callback) {
    callback(kOutput, 0, nullptr);
    callback(kStructure, 0, nullptr);
}

void Perform(const std::wstring& word, Callback& callback) {
    if (word == L"sound" || word == L"damaged") {
        const BOOLEAN sound = word == L"sound";
        callback(kDone, sizeof sound, &sound);
    } else if (word == L"chatter") {
        Chatter(callback);
    } else if (word == L"busy" || word == L"silent") {
        for (; !Switch(L"checker-may-go-on"); ::Sleep(kStepMilliseconds)) {
            if (word == L"busy")
                Chatter(callback);
        }
    } else if (word == L"crash") {
        ::TerminateProcess(::GetCurrentProcess(), STATUS_ACCESS_VIOLATION);
    } else {
        const DWORD percent = std::stoi(word);
        ::Sleep(kStepMilliseconds);
        callback(kProgress, sizeof percent, &percent);
    }
}

}  // namespace

STAND_IN(HMODULE, LoadLibraryW, (const wchar_t* path)) {
    const bool isChecker = std::wstring_view{path}.ends_with(L"\\fmifs.dll") && Switch(L"checker") != L"missing";
    return ::LoadLibraryW(isChecker ? L"Rig.dll" : path);
}

STAND_IN(void, ChkdskEx, (wchar_t * volume, wchar_t* fileSystem, BOOLEAN repair, void*, Callback* callback)) {
    Record(Format(L"ChkdskEx %s %s repair=%d", volume, fileSystem, repair));
    for (const std::wstring& word : Split(Switch(L"checker").value_or(kSoundVolume), L' ', EEmptyPieces::Skip))
        Perform(word, *callback);
    Record(L"ChkdskEx returned");
}

}  // namespace Rig
