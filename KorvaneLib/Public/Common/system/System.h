#pragma once

// The upper-case letter of the drive that holds Windows.
wchar_t GetSystemVolumeId();

// Enables a privilege of this process and logs the outcome under logName, as in (SE_BACKUP_NAME, L"SE_BACKUP_NAME").
void EnablePrivilege(const wchar_t* privilege, const wchar_t* logName);
void EnableShutdownPrivilege();

// Turns the computer off at once. It needs the shutdown privilege; a refusal is logged.
void PowerOffSystem();

// Restarts the computer at once, and returns whether Windows accepted that.
bool ShutdownSystem();
