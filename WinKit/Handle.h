#pragma once

#include <windows.h>

#include <type_traits>
#include <utility>

// Which value a call returns in place of a handle when it fails.
enum class ENoHandle { Null, InvalidHandleValue };

// The sole owner of a handle that Close gives back.
template <typename T, auto Close, ENoHandle NoHandle = ENoHandle::Null>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        Reset(other.Release());
        return *this;
    }

    explicit operator bool() const { return handle_ != None(); }
    T Get() const { return handle_; }
    T Release() { return std::exchange(handle_, None()); }

    // Closing keeps the last error, so that a failure can still be read after its handles have gone out of scope.
    void Reset(T handle = None()) {
        const T previous = std::exchange(handle_, handle);
        if (previous == None())
            return;
        const DWORD error = ::GetLastError();
        Close(previous);
        ::SetLastError(error);
    }

    // The address for a call that returns a new handle through a parameter.
    T* Put() {
        Reset();
        return &handle_;
    }

private:
    static T None() {
        if constexpr (NoHandle == ENoHandle::InvalidHandleValue)
            return INVALID_HANDLE_VALUE;
        else
            return T{};
    }

    T handle_ = None();
};

// The address of an imported function is no constant, so each closer is wrapped.
namespace HandleClosers {
inline void Kernel(HANDLE handle) {
    ::CloseHandle(handle);
}
inline void Find(HANDLE handle) {
    ::FindClose(handle);
}
inline void Library(HMODULE library) {
    ::FreeLibrary(library);
}
inline void Local(void* memory) {
    ::LocalFree(memory);
}
}  // namespace HandleClosers

using KernelHandle = UniqueHandle<HANDLE, HandleClosers::Kernel>;
using FileHandle = UniqueHandle<HANDLE, HandleClosers::Kernel, ENoHandle::InvalidHandleValue>;
using FindHandle = UniqueHandle<HANDLE, HandleClosers::Find, ENoHandle::InvalidHandleValue>;
using LibraryHandle = UniqueHandle<HMODULE, HandleClosers::Library>;
template <typename T>
using LocalMemory = UniqueHandle<T*, HandleClosers::Local>;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A function that not every Windows has; null when the library or the function is missing.
template <typename Function>
Function* FindFunction(HMODULE library, const char* name) {
    static_assert(std::is_function_v<Function>);
    return library ? reinterpret_cast<Function*>(reinterpret_cast<void*>(::GetProcAddress(library, name))) : nullptr;
}
