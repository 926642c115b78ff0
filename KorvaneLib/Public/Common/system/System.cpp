#include "KorvaneLib/Public/Common/system/System.h"

#include <objbase.h>

#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Handle.h"
#include "WinKit/Text.h"

namespace {

enum class EAfterShutdown { StayOff, Restart };

const char* NameOr(const char* given, const char* own) {
    return given ? given : own;
}

bool SetPrivilege(HANDLE token, const wchar_t* name, const char* logName) {
    const char* const as = NameOr(logName, __PRETTY_FUNCTION__);
    TOKEN_PRIVILEGES privileges{.PrivilegeCount = 1, .Privileges = {{.Attributes = SE_PRIVILEGE_ENABLED}}};
    if (!::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
        LOG_AS(as, 1, L"LookupPrivilegeValue error: %u\n", ::GetLastError());
    else if (!::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr))
        LOG_AS(as, 1, L"AdjustTokenPrivileges error: %u\n", ::GetLastError());
    else if (::GetLastError() == ERROR_NOT_ALL_ASSIGNED)
        LOG_AS(as, 1, L"The token does not have the specified privilege.\n");
    else
        return true;
    return false;
}

// Programs with unsaved work are not forced to close.
bool RequestShutdown(EAfterShutdown after) {
    return ::InitiateSystemShutdownW(nullptr, nullptr, 0, FALSE, after == EAfterShutdown::Restart);
}

}  // namespace

void UninitializeComIfInitialized(bool initialized) {
    if (initialized)
        ::CoUninitialize();
}

wchar_t GetSystemVolumeId(const char* logName) {
    const char* const as = NameOr(logName, __PRETTY_FUNCTION__);
    wchar_t folder[MAX_PATH] = {};
    // A folder too long for the buffer is not written into it: the answer is then the length it would need.
    if (const UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH); length == 0 || length >= MAX_PATH) {
        LOG_AS(as, 1, L"GetSystemWindowsDirectory failed with error code %d.", ::GetLastError());
        return L'C';
    }
    const wchar_t letter = ToUpper(folder[0]);
    LOG_AS(as, 1, L"GetSystemWindowsDirectory returned \"%s\" (system volume is %c:).", folder, letter);
    return letter;
}

void EnablePrivileges(std::initializer_list<SPrivilege> privileges, SPrivilegeLogNames names) {
    const char* const as = NameOr(names.enabling, __PRETTY_FUNCTION__);
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, token.Put())) {
        LOG_AS(as, 1, L"OpenProcessToken failed. Error code=0x%x\n", ::GetLastError());
        return;
    }
    for (const SPrivilege& privilege : privileges) {
        if (SetPrivilege(token.Get(), privilege.name, names.setting))
            LOG_AS(as, 1, L"Enabling %s privilege succeeded.\n", privilege.logName);
        else
            LOG_AS(as, 1, L"Enabling %s privilege failed. Error code=0x%x\n", privilege.logName, ::GetLastError());
    }
}

void EnableShutdownPrivilege(SPrivilegeLogNames names) {
    EnablePrivileges({{SE_SHUTDOWN_NAME, L"SE_SHUTDOWN_NAME"}},
                     {NameOr(names.enabling, __PRETTY_FUNCTION__), NameOr(names.setting, "SetPrivilege")});
}

void PowerOffSystem(const char* logName) {
    const char* const as = NameOr(logName, __PRETTY_FUNCTION__);
    LOG_AS(as, 1, L"Initializing system shutdown");
    if (!RequestShutdown(EAfterShutdown::StayOff))
        LOG_AS(as, 1, L"InitiateSystemShutdown failed with error: 0x%08x", ::GetLastError());
}

bool ShutdownSystem() {
    EnableShutdownPrivilege({"ShutdownSystem"});
    return RequestShutdown(EAfterShutdown::Restart);
}
