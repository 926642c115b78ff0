#include "KorvaneLib/Public/Common/instance/GlobalObjects.h"

#include <sddl.h>

#include "KorvaneLib/Public/Common/Log.h"

namespace {

constexpr wchar_t kTaskScheduleMutex[] = L"Global\\KorvaneTS";

template <typename Create>
KernelHandle CreateForAdministrators(Create create) {
    constexpr wchar_t kAdministratorsAndSystem[] = L"D:(A;;GA;;;BA)(A;;GA;;;SY)";
    LocalMemory<void> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdministratorsAndSystem, SDDL_REVISION_1,
                                                                descriptor.Put(), nullptr))
        return {};
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.Get(), FALSE};
    return KernelHandle{create(&security)};
}

KernelHandle CreateGlobalEvent(const wchar_t* name) {
    auto event = CreateForAdministrators([&](auto* security) { return ::CreateEventW(security, TRUE, FALSE, name); });
    if (!event)
        LOG(1, L"Failed to create event: %s (error: 0x%x)", name, ::GetLastError());
    return event;
}

KernelHandle OpenGlobalEvent(const wchar_t* name) {
    KernelHandle event{::OpenEventW(EVENT_ALL_ACCESS, FALSE, name)};
    if (!event)
        LOG(1, L"Failed to open existing event: %s (error: 0x%x)", name, ::GetLastError());
    return event;
}

KernelHandle GetGlobalEvent(const wchar_t* name, EGlobalAccess access) {
    return access == EGlobalAccess::Create ? CreateGlobalEvent(name) : OpenGlobalEvent(name);
}

}  // namespace

KernelHandle CreateGuiPresentEvent(EGlobalAccess access) {
    return GetGlobalEvent(L"Global\\KrGuiPresent", access);
}

KernelHandle CreateCmdPresentEvent(EGlobalAccess access) {
    return GetGlobalEvent(L"Global\\KrCmdPresent", access);
}

KernelHandle CreateGuiTerminateEvent() {
    return CreateGlobalEvent(L"Global\\KrGuiTerminate");
}

KernelHandle CreateCmdTerminateEvent() {
    return CreateGlobalEvent(L"Global\\KrCmdTerminate");
}

KernelHandle CreateTaskScheduleMutex(EGlobalAccess access, const char* logName) {
    const bool create = access == EGlobalAccess::Create;
    auto mutex =
        create
            ? CreateForAdministrators([](auto* security) { return ::CreateMutexW(security, TRUE, kTaskScheduleMutex); })
            : KernelHandle{::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kTaskScheduleMutex)};
    if (!mutex)
        LOG_AS(logName ? logName : LOG_FUNCTION_NAME, 1, L"Failed to %s mutex %s (code 0x%x)",
               create ? L"create" : L"open", kTaskScheduleMutex, ::GetLastError());
    return mutex;
}
