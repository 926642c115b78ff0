#include "tests/rig/calls/WriteCalls.h"

#include <algorithm>

#include "WinKit/Error.h"
#include "WinKit/Format.h"
#include "tests/rig/StandIn.h"
#include "tests/rig/system/FolderDrive.h"
#include "tests/rig/system/Handles.h"
#include "tests/rig/system/MountTable.h"
#include "tests/rig/system/TaggedHandles.h"

namespace Rig {
namespace {

CTaggedHandles& limitedFiles = *new CTaggedHandles;
CTaggedHandles& failingFiles = *new CTaggedHandles;

bool IsToFail(const std::wstring& name) {
    const CLastErrorKeeper keeper;
    return Switch(L"failing-writes") == name;
}

BOOL WriteHalf(HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
    ::WriteFile(file, bytes, size / 2, written, overlapped);
    const bool silent = Switch(L"silent-failure") == L"1";
    ::SetLastError(ERROR_DISK_FULL);
    return silent;
}

int64_t WritePosition(HANDLE file, const OVERLAPPED* overlapped) {
    if (overlapped)
        return int64_t{overlapped->OffsetHigh} << 32 | overlapped->Offset;
    LARGE_INTEGER position{};
    ::SetFilePointerEx(file, {}, &position, FILE_CURRENT);
    return position.QuadPart;
}

BOOL TakeRoom(HANDLE file, DWORD bytes, const OVERLAPPED* overlapped) {
    const std::optional<wchar_t> letter = limitedFiles.LetterOf(file);
    const std::shared_ptr<CMount> mount = letter ? FindMount(*letter) : nullptr;
    LARGE_INTEGER size;
    if (!mount || !mount->Folder() || !::GetFileSizeEx(file, &size))
        return TRUE;
    const int64_t end = WritePosition(file, overlapped) + bytes;
    return OrFalse([&] { mount->Inspect([&](IDrive&) { mount->Folder()->Grow(size.QuadPart, end); }); });
}

}  // namespace

HANDLE LimitGrowth(const SPlace& place, HANDLE file) {
    if (place.mount && file != INVALID_HANDLE_VALUE)
        limitedFiles.Add(file, place.mount->Letter());
    return file;
}

void FailWritesOnRequest(const SPlace& place, HANDLE file) {
    if (place.mount && file != INVALID_HANDLE_VALUE && IsToFail(place.Name()))
        failingFiles.Add(file, place.mount->Letter());
}

void ForgetWrittenFile(HANDLE file) {
    failingFiles.Remove(file);
    limitedFiles.Remove(file);
}

BOOL FlushAtGate(HANDLE file) {
    const std::wstring gate = L"allowed-flushes";
    if (!Switch(gate))
        return ::FlushFileBuffers(file);
    Record(Format(L"FlushFileBuffers in process %u", ::GetCurrentProcessId()));
    const auto number = std::ranges::count_if(
        RecordedCalls(), [](const std::wstring& call) { return call.starts_with(L"FlushFileBuffers"); });
    const auto isHeld = [&] {
        const std::optional<std::wstring> allowed = Switch(gate);
        return allowed && number > std::stoi(*allowed);
    };
    while (isHeld())
        ::Sleep(10);
    return ::FlushFileBuffers(file);
}

STAND_IN(BOOL, WriteFile, (HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped)) {
    if (written)
        *written = 0;
    if (failingFiles.LetterOf(file))
        return WriteHalf(file, bytes, size, written, overlapped);
    return TakeRoom(file, size, overlapped) && ::WriteFile(file, bytes, size, written, overlapped);
}

STAND_IN(LSTATUS, RegSetValueExW, (HKEY key, const wchar_t* name, DWORD, DWORD type, const BYTE* bytes, DWORD size)) {
    return name && IsToFail(name) ? ERROR_ACCESS_DENIED : ::RegSetValueExW(key, name, 0, type, bytes, size);
}

STAND_IN(BOOL, SetEndOfFile, (HANDLE file)) {
    return TakeRoom(file, 0, nullptr) && ::SetEndOfFile(file);
}

}  // namespace Rig
