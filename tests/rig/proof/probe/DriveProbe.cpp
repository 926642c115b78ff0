// DriveProbe [native]: makes one call for each line of its input, and answers with the error and the data in hex.
// It knows Win32 and ntdll, and nothing of the rig. The fields of a line are separated by tabs.

#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include <cstdio>
#include <map>

#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "WinKit/Text.h"

extern "C" NTSTATUS NTAPI NtReadFile(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*, void*, ULONG, LARGE_INTEGER*,
                                     ULONG*);

namespace {

using Fields = std::vector<std::wstring>;

struct SAnswer {
    DWORD error = ERROR_SUCCESS;
    std::string data = {};
};

bool native = false;

DWORD ErrorUnless(bool done) {
    return done ? ERROR_SUCCESS : ::GetLastError();
}

SAnswer NativeAnswer(NTSTATUS status, const IO_STATUS_BLOCK& block, const std::string& buffer) {
    return {::RtlNtStatusToDosError(status), buffer.substr(0, block.Information)};
}

// "D:" is the volume.
FileHandle Open(const std::wstring& path) {
    FileHandle file;
    if (native) {
        const std::wstring full = L"\\??\\" + path;
        UNICODE_STRING name;
        ::RtlInitUnicodeString(&name, full.c_str());
        OBJECT_ATTRIBUTES object{.Length = sizeof object, .ObjectName = &name, .Attributes = OBJ_CASE_INSENSITIVE};
        IO_STATUS_BLOCK block{};
        ::SetLastError(::RtlNtStatusToDosError(::NtOpenFile(file.Put(), GENERIC_READ, &object, &block, kShareAll, 0)));
    } else {
        file.Reset(::CreateFileW((L"\\\\.\\" + path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    }
    if (!file)
        throw SAnswer{::GetLastError()};
    return file;
}

SAnswer Control(const std::wstring& path, DWORD code, auto input, DWORD size) {
    const FileHandle file = Open(path);
    std::string buffer(size, '\0');
    if (native) {
        IO_STATUS_BLOCK block{};
        const NTSTATUS status = ::NtFsControlFile(file.Get(), nullptr, nullptr, nullptr, &block, code, &input,
                                                  sizeof input, buffer.data(), size);
        return NativeAnswer(status, block, buffer);
    }
    DWORD count = 0;
    const bool done = ::DeviceIoControl(file.Get(), code, &input, sizeof input, buffer.data(), size, &count, nullptr);
    return {ErrorUnless(done), buffer.substr(0, count)};
}

// path, code, the number that is its input, size of the reply
SAnswer Query(const Fields& fields) {
    return Control(fields[1], std::stoul(fields[2]), std::stoll(fields[3]), std::stoul(fields[4]));
}

// path, VCN, LCN, count
SAnswer Move(const Fields& fields) {
    const FileHandle file = Open(fields[1]);
    const MOVE_FILE_DATA move{
        file.Get(), {.QuadPart = std::stoll(fields[2])}, {.QuadPart = std::stoll(fields[3])}, std::stoul(fields[4])};
    return Control(fields[1].substr(0, 2), FSCTL_MOVE_FILE, move, 0);
}

// path, offset, size
SAnswer Read(const Fields& fields) {
    const FileHandle file = Open(fields[1]);
    LARGE_INTEGER offset{.QuadPart = std::stoll(fields[2])};
    DWORD size = std::stoul(fields[3]);
    std::string buffer(size, '\0');
    if (native) {
        IO_STATUS_BLOCK block{};
        const NTSTATUS status =
            ::NtReadFile(file.Get(), nullptr, nullptr, nullptr, &block, buffer.data(), size, &offset, nullptr);
        return NativeAnswer(status, block, buffer);
    }
    const bool done = ::SetFilePointerEx(file.Get(), offset, nullptr, FILE_BEGIN) &&
                      ::ReadFile(file.Get(), buffer.data(), size, &size, nullptr);
    return {ErrorUnless(done), buffer.substr(0, size)};
}

// path, size of the reply
SAnswer Streams(const Fields& fields) {
    const ULONG size = std::stoul(fields[2]);
    std::string buffer(size, '\0');
    IO_STATUS_BLOCK block{};
    const NTSTATUS status =
        ::NtQueryInformationFile(Open(fields[1]).Get(), &block, buffer.data(), size, FileStreamInformation);
    return NativeAnswer(status, block, buffer);
}

// root
SAnswer Describe(const Fields& fields) {
    const wchar_t* root = fields[1].c_str();
    wchar_t label[MAX_PATH]{}, fileSystem[MAX_PATH]{};
    ULARGE_INTEGER total{}, free{};
    const DWORD error =
        ErrorUnless(::GetVolumeInformationW(root, label, MAX_PATH, nullptr, nullptr, nullptr, fileSystem, MAX_PATH) &&
                    ::GetDiskFreeSpaceExW(root, nullptr, &total, &free));
    return {error, Narrow(Format(L"%u|%s|%s|%I64u|%I64u", ::GetDriveTypeW(root), fileSystem, label, total.QuadPart,
                                 free.QuadPart))};
}

// path, how many blocks of 4 KiB at most
SAnswer Fill(const Fields& fields) {
    const FileHandle file{::CreateFileW(fields[1].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)};
    const char block[4096]{};
    bool done = !!file;
    DWORD written = 0;
    for (int left = std::stoi(fields[2]); done && left > 0; --left)
        done = ::WriteFile(file.Get(), block, sizeof block, &written, nullptr);
    return {ErrorUnless(done)};
}

// pattern; the names found, each followed by a line feed
SAnswer List(const Fields& fields) {
    WIN32_FIND_DATAW found;
    const FindHandle search{::FindFirstFileW(fields[1].c_str(), &found)};
    if (!search)
        return {::GetLastError()};
    std::wstring names;
    do {
        names += found.cFileName + std::wstring(L"\n");
    } while (::FindNextFileW(search.Get(), &found));
    return {::GetLastError() == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : ::GetLastError(), Narrow(names, CP_UTF8)};
}

SAnswer Answer(const Fields& fields) {
    static const std::map<std::wstring, SAnswer (*)(const Fields&)> kCommands{
        {L"query", Query},       {L"move", Move}, {L"read", Read}, {L"streams", Streams},
        {L"describe", Describe}, {L"fill", Fill}, {L"list", List}};
    try {
        return kCommands.at(fields[0])(fields);
    } catch (const SAnswer& failedOpen) {
        return failedOpen;
    }
}

}  // namespace

int wmain(int argc, wchar_t**) {
    native = argc > 1;
    for (char line[1024]; std::fgets(line, sizeof line, stdin);) {
        const std::string_view text(line);
        const SAnswer answer =
            Answer(Split(Widen(text.substr(0, text.find('\n')), CP_UTF8), L'\t', EEmptyPieces::Keep));
        std::string reply = std::to_string(answer.error) + ':';
        for (const unsigned char byte : answer.data)
            reply += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xF]};
        std::puts(reply.c_str());
        std::fflush(stdout);
    }
    return 0;
}
