#include "tests/rig/StandIn.h"
#include "tests/rig/calls/EntryFields.h"
#include "tests/rig/calls/LinkCalls.h"
#include "tests/rig/calls/WriteCalls.h"
#include "tests/rig/system/Controls.h"

namespace Rig {
namespace {

SEntry AttributesAt(const SPlace& place) {
    RefuseIf(place.isVolume, ERROR_INVALID_PARAMETER);
    SEntry entry = place.Find(ECall::Attributes);
    RequireUnlocked(place, entry, ECaller::Win32);
    return entry;
}

}  // namespace

STAND_IN(HANDLE, CreateFileW,
         (const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
          HANDLE model)) {
    const SPlace place = Locate(path);
    if (!place.IsSimulated()) {
        const HANDLE file = ::CreateFileW(path, access, share, security, disposition, flags, model);
        if (disposition == CREATE_ALWAYS)
            FailWritesOnRequest(place, file);
        return LimitGrowth(place, file);
    }
    return OrFailWith(INVALID_HANDLE_VALUE, [&] {
        RefuseIf(disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS, ERROR_WRITE_PROTECT);
        auto file = std::make_shared<COpenFile>(place, access, ECaller::Win32);
        const bool isFolder = !file->IsVolume() && file->Entry().IsFolder() && place.stream.empty();
        RefuseIf(isFolder && !(flags & FILE_FLAG_BACKUP_SEMANTICS), ERROR_ACCESS_DENIED);
        ::SetLastError(ERROR_SUCCESS);
        return AddHandle(std::move(file));
    });
}

STAND_IN(BOOL, CloseHandle, (HANDLE handle)) {
    if (RemoveHandle(handle))
        return TRUE;
    ForgetWrittenFile(handle);
    return ::CloseHandle(handle);
}

STAND_IN(BOOL, ReadFile, (HANDLE handle, void* buffer, DWORD size, DWORD* read, OVERLAPPED* overlapped)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file && ::GetFileType(handle) == FILE_TYPE_PIPE && Switch(L"pipe-reads-fail")) {
        ::SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    if (!file)
        return ::ReadFile(handle, buffer, size, read, overlapped);
    DWORD count = 0;
    const BOOL done = OrFalse([&] {
        if (overlapped)
            file->Seek(int64_t{overlapped->OffsetHigh} << 32 | overlapped->Offset, FILE_BEGIN);
        count = static_cast<DWORD>(file->Read({static_cast<uint8_t*>(buffer), size}));
        RefuseIf(overlapped && size > 0 && count == 0, ERROR_HANDLE_EOF);
    });
    if (read)
        *read = count;
    return done;
}

STAND_IN(BOOL, SetFilePointerEx, (HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD origin)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file)
        return ::SetFilePointerEx(handle, distance, position, origin);
    return OrFalse([&] {
        const int64_t reached = file->Seek(distance.QuadPart, origin);
        if (position)
            position->QuadPart = reached;
    });
}

STAND_IN(BOOL, FlushFileBuffers, (HANDLE handle)) {
    const auto file = FromHandle<COpenFile>(handle);
    return file ? OrFalse([&] { file->Flush(); }) : FlushAtGate(handle);
}

STAND_IN(BOOL, DeviceIoControl,
         (HANDLE handle, DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize, DWORD* returned,
          OVERLAPPED* overlapped)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file && !WouldWineInvent(code))
        return ::DeviceIoControl(handle, code, input, inputSize, output, outputSize, returned, overlapped);
    return OrFailWith(FALSE, [&]() -> BOOL {
        RefuseIf(!file, ERROR_INVALID_FUNCTION);
        // Windows XP writes through this pointer without looking.
        RefuseIf(!returned && !overlapped, ERROR_NOACCESS);
        const DWORD lastError = ::GetLastError();
        const SControlResult result = Control(*file, code, {static_cast<const uint8_t*>(input), inputSize},
                                              {static_cast<uint8_t*>(output), outputSize});
        if (returned)
            *returned = static_cast<DWORD>(result.bytes);
        ::SetLastError(result.error ? result.error : lastError);
        return result.error == ERROR_SUCCESS;
    });
}

STAND_IN(BOOL, GetFileSizeEx, (HANDLE handle, LARGE_INTEGER* size)) {
    const auto file = FromHandle<COpenFile>(handle);
    return file ? OrFalse([&] { size->QuadPart = file->Entry().size; }) : ::GetFileSizeEx(handle, size);
}

STAND_IN(BOOL, GetFileInformationByHandle, (HANDLE handle, BY_HANDLE_FILE_INFORMATION* information)) {
    const auto file = FromHandle<COpenFile>(handle);
    if (!file)
        return ::GetFileInformationByHandle(handle, information);
    return OrFalse([&] {
        file->Mount().Admit(ECall::Attributes);
        CopyEntryFields(file->Entry(), *information);
        information->dwVolumeSerialNumber = file->Mount().Letter();
        information->nNumberOfLinks = 1;
        information->nFileIndexHigh = static_cast<DWORD>(file->Entry().node >> 32);
        information->nFileIndexLow = static_cast<DWORD>(file->Entry().node);
    });
}

STAND_IN(BOOL, GetFileAttributesExW, (const wchar_t* path, GET_FILEEX_INFO_LEVELS level, void* data)) {
    const SPlace place = Locate(path);
    auto& fields = *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(data);
    if (place.IsSimulated())
        return OrFalse([&] { CopyEntryFields(AttributesAt(place), fields); });
    const BOOL found = ::GetFileAttributesExW(path, level, data);
    if (!IsHostLink(path))
        return found;
    fields = {.dwFileAttributes =
                  FILE_ATTRIBUTE_REPARSE_POINT | (found ? fields.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY : 0)};
    return TRUE;
}

STAND_IN(DWORD, GetFileAttributesW, (const wchar_t* path)) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    const BOOL found = StandInGetFileAttributesExW(path, GetFileExInfoStandard, &data);
    return found ? data.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

STAND_IN(BOOL, PathFileExistsW, (const wchar_t* path)) {
    return StandInGetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

STAND_IN(BOOL, PathIsDirectoryW, (const wchar_t* path)) {
    const DWORD attributes = StandInGetFileAttributesW(path);
    return attributes == INVALID_FILE_ATTRIBUTES ? FALSE : attributes & FILE_ATTRIBUTE_DIRECTORY;
}

}  // namespace Rig
