#pragma once

#include <initializer_list>

// For the owner of a COM initialisation: undoes it when it succeeded.
void UninitializeComIfInitialized(bool initialized);

// The upper-case letter of the drive that holds Windows, and C: when the system doesn't say. The lines are logged under
// the caller's name, or else under this function's.
wchar_t GetSystemVolumeId(const char* logName = nullptr);

// A privilege, and how the log calls it, as in {SE_BACKUP_NAME, L"SE_BACKUP_NAME"}.
struct SPrivilege {
    const wchar_t* name;
    const wchar_t* logName;
};

// The functions under whose names a caller wants the lines logged: the one that enables privileges, and the step
// that sets one. Null keeps the names of these functions.
struct SPrivilegeLogNames {
    const char* enabling = nullptr;
    const char* setting = nullptr;
};

// Enables privileges of this process, opening its token once, and logs the outcome of each.
void EnablePrivileges(std::initializer_list<SPrivilege> privileges, SPrivilegeLogNames names = {});
void EnableShutdownPrivilege(SPrivilegeLogNames names = {});

// Turns the computer off at once. It needs the shutdown privilege; a refusal is logged.
void PowerOffSystem(const char* logName = nullptr);

// Restarts the computer at once, and returns whether Windows accepted that.
bool ShutdownSystem();
