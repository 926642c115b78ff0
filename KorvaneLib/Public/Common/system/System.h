#pragma once

// The upper-case letter of the drive that holds Windows.
wchar_t GetSystemVolumeId();

// The functions under whose names a caller wants the lines logged; null keeps the names of these functions.
struct SPrivilegeLogNames {
    const char* enabling = nullptr;
    const char* setting = nullptr;
};

// Enables a privilege of this process and logs the outcome under logName, as in (SE_BACKUP_NAME, L"SE_BACKUP_NAME").
void EnablePrivilege(const wchar_t* privilege, const wchar_t* logName, SPrivilegeLogNames names = {});
void EnableShutdownPrivilege(SPrivilegeLogNames names = {});

// Turns the computer off at once. It needs the shutdown privilege; a refusal is logged.
void PowerOffSystem(const char* logName = nullptr);

// Restarts the computer at once, and returns whether Windows accepted that.
bool ShutdownSystem();
