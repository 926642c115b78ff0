#pragma once

#include <string_view>
#include <utility>

#include "KrNative/system/Nt.h"
#include "KrNative/system/Text.h"

namespace Native {

// The sole owner of a handle. WinKit's keeps the last error, which takes kernel32.
class CHandle {
public:
    CHandle() = default;
    CHandle(CHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ~CHandle() { Reset(); }

    explicit operator bool() const { return handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

    void Reset() {
        if (handle_)
            ::NtClose(std::exchange(handle_, nullptr));
    }

    // The address for a call that returns a new handle through a parameter.
    HANDLE* Put() {
        Reset();
        return &handle_;
    }

    // For an event, a mutant or a thread. Gives kStatusTimeout when the time is up.
    NTSTATUS Wait(ULONG milliseconds = INFINITE) const {
        constexpr LONGLONG kTicksPerMillisecond = 10'000;
        LARGE_INTEGER fromNow{.QuadPart = -kTicksPerMillisecond * milliseconds};
        return ::NtWaitForSingleObject(handle_, FALSE, milliseconds == INFINITE ? nullptr : &fromNow);
    }

private:
    HANDLE handle_ = nullptr;
};

// A path in the form that the native calls take. It points into the text that it was made of.
class CObjectName {
public:
    explicit CObjectName(std::wstring_view path, ULONG flags = OBJ_CASE_INSENSITIVE)
        : path_(Counted(path)), attributes_{.Length = sizeof attributes_, .ObjectName = &path_, .Attributes = flags} {}
    CObjectName(const CObjectName&) = delete;

    OBJECT_ATTRIBUTES* Get() { return &attributes_; }

private:
    UNICODE_STRING path_;
    OBJECT_ATTRIBUTES attributes_;
};

}  // namespace Native
