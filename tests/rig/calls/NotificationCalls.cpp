#include "tests/rig/calls/NotificationCalls.h"

#include "tests/rig/StandIn.h"
#include "tests/rig/system/Place.h"
#include "tests/rig/system/TaggedHandles.h"

namespace Rig {
namespace {

// Programs wait for these handles, so they are real events.
CTaggedHandles& notifications = *new CTaggedHandles;

}  // namespace

void NotifyOfChange(wchar_t letter) {
    notifications.ForEachOn(letter, ::SetEvent);
}

STAND_IN(HANDLE, FindFirstChangeNotificationW, (const wchar_t* path, BOOL subtree, DWORD filter)) {
    const SPlace place = Locate(path);
    if (!place.IsSimulated())
        return ::FindFirstChangeNotificationW(path, subtree, filter);
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    notifications.Add(event, place.mount->Letter());
    return event;
}

STAND_IN(BOOL, FindNextChangeNotification, (HANDLE handle)) {
    return notifications.LetterOf(handle) ? ::ResetEvent(handle) : ::FindNextChangeNotification(handle);
}

STAND_IN(BOOL, FindCloseChangeNotification, (HANDLE handle)) {
    return notifications.Remove(handle) ? ::CloseHandle(handle) : ::FindCloseChangeNotification(handle);
}

}  // namespace Rig
