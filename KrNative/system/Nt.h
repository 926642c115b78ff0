#pragma once

// The native calls that winternl.h leaves out. All of them are in Windows XP's ntdll.

#include <windows.h>
#include <winternl.h>

namespace Native {

constexpr NTSTATUS kStatusSuccess = 0;
constexpr NTSTATUS kStatusTimeout = 0x102;
constexpr NTSTATUS kStatusPending = 0x103;
constexpr NTSTATUS kStatusBufferOverflow = 0x80000005;
constexpr NTSTATUS kStatusEndOfFile = 0xC0000011;
constexpr NTSTATUS kStatusFileCorrupt = 0xC0000102;
constexpr NTSTATUS kStatusNameTooLong = 0xC0000106;
constexpr NTSTATUS kStatusCancelled = 0xC0000120;

enum class EEventType { Notification, Synchronization };
enum class EValueInformation { Partial = 2 };

struct STimeFields {
    short year, month, day, hour, minute, second, millisecond, weekday;
};

inline HANDLE CurrentProcess() {
    return INVALID_HANDLE_VALUE;
}

}  // namespace Native

extern "C" {
NTSTATUS NTAPI NtAdjustPrivilegesToken(HANDLE token, BOOLEAN disableAll, TOKEN_PRIVILEGES* wanted, ULONG previousSize,
                                       TOKEN_PRIVILEGES* previous, ULONG* returned);
NTSTATUS NTAPI NtCancelIoFile(HANDLE file, IO_STATUS_BLOCK* io);
NTSTATUS NTAPI NtCreateEvent(HANDLE* event, ACCESS_MASK access, OBJECT_ATTRIBUTES* name, Native::EEventType type,
                             BOOLEAN signalled);
NTSTATUS NTAPI NtCreateMutant(HANDLE* mutant, ACCESS_MASK access, OBJECT_ATTRIBUTES* name, BOOLEAN owned);
NTSTATUS NTAPI NtDeleteFile(OBJECT_ATTRIBUTES* name);
NTSTATUS NTAPI NtDisplayString(UNICODE_STRING* text);
NTSTATUS NTAPI NtFlushBuffersFile(HANDLE file, IO_STATUS_BLOCK* io);
NTSTATUS NTAPI NtOpenKey(HANDLE* key, ACCESS_MASK access, OBJECT_ATTRIBUTES* name);
NTSTATUS NTAPI NtOpenProcessToken(HANDLE process, ACCESS_MASK access, HANDLE* token);
NTSTATUS NTAPI NtQueryValueKey(HANDLE key, UNICODE_STRING* name, Native::EValueInformation kind, void* buffer,
                               ULONG size, ULONG* needed);
NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE routine, void* context, IO_STATUS_BLOCK* io,
                          void* buffer, ULONG size, LARGE_INTEGER* offset, ULONG* key);
NTSTATUS NTAPI NtReleaseMutant(HANDLE mutant, LONG* previousCount);
NTSTATUS NTAPI NtSetEvent(HANDLE event, LONG* previousState);
NTSTATUS NTAPI NtSetValueKey(HANDLE key, UNICODE_STRING* name, ULONG titleIndex, ULONG type, const void* data,
                             ULONG size);
NTSTATUS NTAPI NtTerminateProcess(HANDLE process, NTSTATUS status);
NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE routine, void* context, IO_STATUS_BLOCK* io,
                           const void* buffer, ULONG size, LARGE_INTEGER* offset, ULONG* key);
NTSTATUS NTAPI RtlCreateUserThread(HANDLE process, void* security, BOOLEAN suspended, ULONG zeroBits, SIZE_T reserve,
                                   SIZE_T commit, void(NTAPI* routine)(void*), void* argument, HANDLE* thread,
                                   CLIENT_ID* id);
void NTAPI RtlExitUserThread(NTSTATUS status);
NTSTATUS NTAPI RtlMultiByteToUnicodeN(wchar_t* wide, ULONG capacity, ULONG* written, const char* narrow, ULONG size);
RTL_USER_PROCESS_PARAMETERS* NTAPI RtlNormalizeProcessParams(RTL_USER_PROCESS_PARAMETERS* parameters);
void NTAPI RtlTimeToTimeFields(LARGE_INTEGER* time, Native::STimeFields* fields);
NTSTATUS NTAPI RtlUnicodeToMultiByteN(char* narrow, ULONG capacity, ULONG* written, const wchar_t* wide, ULONG size);
}
